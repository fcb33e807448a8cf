// Where the built program is, and helpers to run it as a user would.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { requirePrivateSession } from './private-session.mjs';
import { tempDir } from './temp-dir.mjs';

requirePrivateSession();

export const buildDir = process.env.INKWARDEN_BUILD_DIR;
// INKWARDEN_E2E_PROGRAM runs the suites against another build of the program
// (the sanitizer build), with the demo server still from the build directory.
export const programPath = process.env.INKWARDEN_E2E_PROGRAM || path.join(buildDir, 'bin', 'inkwarden');
export const serverPort = Number(process.env.INKWARDEN_E2E_PORT || 18787);

// A copy of an executable alone in a fresh directory: the interface must
// come from inside it.
export function lonelyCopy(executable) {
  const dir = tempDir('inkwarden-bin-');
  const copy = path.join(dir, path.basename(executable));
  fs.copyFileSync(executable, copy);
  fs.chmodSync(copy, 0o755);
  return copy;
}

export function run(executable, args, options = {}) {
  return new Promise((resolve) => {
    execFile(executable, args, { timeout: 20000, ...options }, (error, stdout, stderr) => {
      resolve({ code: error ? (error.code ?? 1) : 0, stdout, stderr });
    });
  });
}

// Processes whose executable is `executable` (WebKit's helper processes are
// other executables and do not count).
export function instancesOf(executable) {
  const real = fs.realpathSync(executable);
  return fs.readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      return fs.readlinkSync(`/proc/${entry}/exe`) === real;
    } catch {
      return false;
    }
  });
}
