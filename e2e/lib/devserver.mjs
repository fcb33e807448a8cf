// The demo document server, started for a suite on the port the program
// was built for.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { buildDir, serverPort } from './program.mjs';

export async function startDevServer(extraArgs = []) {
  const data = process.env.INKWARDEN_E2E_SERVER_DATA || fs.mkdtempSync(path.join(os.tmpdir(), 'inkwarden-server-'));
  const child = spawn(path.join(buildDir, 'server', 'inkwarden-devserver'),
    ['--port', String(serverPort), '--data', data, '--rate-limit', '0', ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  // One line per request on standard error: method, path, status, time.
  const requests = [];
  let partial = '';
  child.stderr.on('data', (chunk) => {
    const lines = (partial + chunk).split('\n');
    partial = lines.pop();
    for (const line of lines) {
      const [method, requestPath, status] = line.split(' ');
      if (method && requestPath && status) requests.push({ method, path: requestPath, status: Number(status) });
    }
  });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`devserver did not start: ${output}`)), 120000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('listening on')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => reject(new Error(`devserver exited with ${code}: ${output}`)));
  });
  return {
    url: `http://127.0.0.1:${serverPort}`,
    /** Every request answered so far, in order. */
    requests,
    /** Page and seek requests the server refused. */
    readingRefusals: () => requests.filter((r) => /\/api\/pdf\/.*\/(pages|seek)/.test(r.path) && r.status >= 400),
    stop: () => child.kill('SIGTERM'),
  };
}
