// Automation is available only when the program is started with --automation.
import assert from 'node:assert/strict';
import { startInspected } from './lib/attached.mjs';
import { serverPort } from './lib/program.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { Session, startDriver, waitFor } from './lib/webdriver.mjs';

// Each test starts the program itself, with its inspector server and with or without automation.
const { test } = e2eSuite({ server: false, browser: false, program: false });

async function startProgram(args) {
  const program = await startInspected({ args });
  // Give the window and its inspector server time to come up.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  return program;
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
