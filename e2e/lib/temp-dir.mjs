// A fresh directory under the system's temporary directory, removed with
// everything in it when the process exits, so that runs leave nothing behind
// (a suite's own cleanup may not run when a test fails half-way).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

export function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}
