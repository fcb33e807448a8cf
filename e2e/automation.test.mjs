// Automation is available only when the program is started with --automation.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';
import { programPath, serverPort } from './lib/program.mjs';
import { stopChild } from './lib/stop.mjs';
import { Session, freePort, startDriver, waitFor } from './lib/webdriver.mjs';

async function startProgram(args) {
  const port = await freePort();
  const child = spawn(programPath, args, {
    env: { ...process.env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${port}` },
    stdio: 'ignore',
  });
  // Give the window and its inspector server time to come up.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  return { port, stop: () => stopChild(child) };
}

test('without --automation a WebDriver session cannot attach', async () => {
  const program = await startProgram([]);
  const driver = await startDriver({ target: `127.0.0.1:${program.port}` });
  try {
    // The program never answers the driver's request for a session.
    await assert.rejects(Session.create(driver.url, {}, { timeout: 8000 }));
  } finally {
    driver.stop();
    program.stop();
  }
});

test('with --automation a WebDriver session attaches and drives the page', async () => {
  const program = await startProgram(['--automation']);
  const driver = await startDriver({ target: `127.0.0.1:${program.port}` });
  try {
    const session = await Session.create(driver.url, {});
    const href = await waitFor(() => session.execute('return location.href'), { what: 'the page' });
    assert.equal(href, 'app://localhost/index.html');
    assert.deepEqual(await session.callCommand('get_server'), { ok: true, value: `http://127.0.0.1:${serverPort}` });
    await session.delete();
  } finally {
    driver.stop();
    program.stop();
  }
});
