// The demo document server, started for a suite on the port the program
// was built for (or another, behind a relay), and the calls a test makes to
// it directly: as the demo user through the API, and as its administrator.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { buildDir, serverPort } from './program.mjs';
import { stopChild } from './stop.mjs';
import { tempDir } from './temp-dir.mjs';

export const demoUser = { email: 'demo@inkwarden.test', password: 'inkwarden-demo' };

// `data` is where the server generates and keeps the demo library (a fresh temporary directory by default).
export async function startDevServer(extraArgs = [], {
  port = serverPort, data = process.env.INKWARDEN_E2E_SERVER_DATA || tempDir('inkwarden-server-'),
} = {}) {
  const child = spawn(path.join(buildDir, 'server', 'inkwarden-devserver'),
    ['--port', String(port), '--data', data, '--rate-limit', '0', ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  let output = '';
  let errors = '';
  // The start's complaints go into the failure message; after it, one line per request: method, path,
  // status, time, and for a page its scale.
  const requests = [];
  let partial = '';
  child.stderr.on('data', (chunk) => {
    if (errors.length < 4000) errors += chunk;
    const lines = (partial + chunk).split('\n');
    partial = lines.pop();
    for (const line of lines) {
      const [method, requestPath, status, , extra] = line.split(' ');
      if (!method || !requestPath || !status) continue;
      const request = { method, path: requestPath, status: Number(status) };
      // A page request's line ends with the scale it was asked at.
      if (extra?.startsWith('scale=')) request.scale = Number(extra.slice('scale='.length));
      requests.push(request);
    }
  });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`devserver did not start: ${output}${errors}`)), 120000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('listening on')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`devserver exited with ${code}: ${output}${errors}`));
    });
  });
  const url = `http://127.0.0.1:${port}`;

  async function call(method, route, { token, body } = {}) {
    const headers = {};
    if (token) headers.Authorization = `Bearer ${token}`;
    if (body) headers['Content-Type'] = 'application/json';
    const response = await fetch(url + route, { method, headers, body: body ? JSON.stringify(body) : undefined });
    const text = await response.text();
    return { status: response.status, json: text ? JSON.parse(text) : null };
  }

  return {
    url,
    /** Every request answered so far, in order. */
    requests,
    /** Page and seek requests the server refused. */
    readingRefusals: () => requests.filter((r) => /\/api\/pdf\/.*\/(pages|seek)/.test(r.path) && r.status >= 400),
    call,
    // A token of the user's own, as another client of the server would get.
    async login({ email, password } = demoUser) {
      const answer = await call('POST', '/api/auth/login', { body: { email, password } });
      if (answer.status !== 200) throw new Error(`login as ${email}: ${answer.status}`);
      return answer.json.token;
    },
    async devices(token) {
      return (await call('GET', '/api/devices?page=1&limit=100', { token })).json;
    },
    async library(token, page) {
      return (await call('GET', `/api/library?page=${page}`, { token })).json;
    },
    async approveDevice(id) {
      const answer = await call('POST', `/admin/devices/${id}/approve`);
      if (answer.status !== 200) throw new Error(`approving ${id}: ${answer.status}`);
    },
    async stop() {
      await stopChild(child);
      await exited;
    },
  };
}
