// Cold start (part `start`): the program started under the screen watcher,
// against the bare window whose web process runs in the same sandbox, and the
// bare window without the sandbox, for the sandbox's own cost. It runs twice:
// before the sign-in, to the sign-in screen, and once the signed-in program
// has ended, to the library (its token kept in the keyring), which takes the
// start-up's `me` and `library` requests over TLS.
import { execFile } from 'node:child_process';
import { instancesOf } from '../../../e2e/lib/program.mjs';
import { waitFor } from '../../../e2e/lib/webdriver.mjs';
import { batches, bin, log, program } from '../settings.mjs';

function watchStart(command) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-screen'), ['1100', '800', '1200', '--', ...command], { timeout: 60000 },
      (error, stdout) => (error ? reject(error) : resolve(JSON.parse(stdout))));
  });
}

async function waitForExit(executable) {
  await waitFor(() => instancesOf(executable).length === 0, { what: 'the program to end', timeout: 20000 });
}

const bareStart = (work, ...flags) => watchStart([bin('inkwarden-bench-bare'), ...flags, work, 'start.html']);

// The program started under the watcher, and waited for until it has ended, so the next start is a first
// instance again.
async function programStart() {
  const figures = await watchStart([program]);
  await waitForExit(program);
  return figures;
}

export async function startSignedIn({ work, add }) {
  log('cold start, signed in');
  await waitForExit(program);
  await programStart();
  for (let i = 0; i < batches; i += 1) {
    add('startBareSignedIn', await bareStart(work, '--sandbox'));
    add('startProgramSignedIn', await programStart());
  }
}

export default async function start({ work, add }) {
  log('cold start');
  // One start of each first, not counted: files into the page cache.
  await bareStart(work, '--sandbox');
  await programStart();
  for (let i = 0; i < batches; i += 1) {
    add('startBare', await bareStart(work, '--sandbox'));
    add('startProgram', await programStart());
    add('startBareUnsandboxed', await bareStart(work));
  }
}
