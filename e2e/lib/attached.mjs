// The program started by the test itself, not by the driver, with a
// WebDriver session attached through its inspector server: the test sees the
// process end, its exit status and its standard error.
import { spawn } from 'node:child_process';
import { programPath } from './program.mjs';
import { stopChild } from './stop.mjs';
import { Session, freePort, startDriver, waitFor } from './webdriver.mjs';

// The program with its inspector server on a free port, exactly with `args` (no --automation of its own).
// `wrapper` runs the program through another command (e.g. bwrap); `env` is its environment.
export async function startInspected({ binary = programPath, args = [], wrapper = [], env = process.env } = {}) {
  const port = await freePort();
  const command = [...wrapper, binary, ...args];
  const child = spawn(command[0], command.slice(1), {
    env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal, at: Date.now() }));
  });
  return { child, port, exited, stderr: () => stderr, stop: () => stopChild(child) };
}

// The program with automation on and a WebDriver session attached to its page.
export async function startAttached({ args = [], ...options } = {}) {
  const { child, port, exited, stderr } = await startInspected({ ...options, args: ['--automation', ...args] });
  const driver = await startDriver({ target: `127.0.0.1:${port}` });
  const attach = async () => {
    // The inspector server comes up with the window; retry until it answers.
    const session = await waitFor(() => Session.create(driver.url, {}, { timeout: 10000 }),
      { what: 'a WebDriver session on the program', timeout: 60000, interval: 500 });
    await waitFor(() => session.execute('return document.readyState === "complete" && document.getElementById("root")?.childElementCount > 0'),
      { what: 'the page to render', timeout: 30000 });
    return session;
  };
  const session = await attach();
  return {
    child,
    session,
    // A new session, for when the page's web process has been replaced.
    attach,
    exited,
    stderr,
    async stop() {
      await driver.stop();
      // A test that wants the program's own ending closes it first.
      await stopChild(child, { first: 'SIGKILL' });
      await exited;
    },
  };
}

// What an address or undefined-behaviour sanitizer reported, if anything.
export function sanitizerReports(stderr) {
  return stderr.split('\n').filter((line) => /AddressSanitizer|LeakSanitizer|runtime error:/.test(line));
}
