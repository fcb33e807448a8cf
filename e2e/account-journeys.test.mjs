// Journeys around the account, against a demo server that holds new devices
// for approval: a sign-in link with the wrong state, a device waiting for
// approval, signing out and in again, a token revoked while the program is
// closed, and a document link given to the program at start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fakeBrowserHold as browserHold, fakeBrowserLog as browserLog } from './lib/desktop.mjs';
import { keyringSecret } from './lib/keyring.mjs';
import { programPath, run } from './lib/program.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let server;
let screen;

const suite = e2eSuite({
  server: ['--hold-devices'], browser: { hold: true }, at: 'sign-in', ready: (started) => ({ server, screen } = started),
});
const { test } = suite;
const settingsPath = path.join(process.env.XDG_CONFIG_HOME, 'com.inkwarden.desktop', 'settings.json');
const settings = () => JSON.parse(fs.readFileSync(settingsPath, 'utf8'));
const token = async () => (await keyringSecret('token'))?.toString('utf8') ?? null;

const signInLabel = 'ورود در مرورگر';
const libraryHeading = 'کتابخانه من';
const notStartedHere = 'That sign-in link was not started from this app. Press the sign-in button here and try again.';
const refused = 'Access was refused. This device may still be waiting for approval, or your access to the document has ended.';

async function signIn() {
  await screen.press(signInLabel);
  await screen.waitForText(libraryHeading, { what: 'the library after signing in' });
}

test('a sign-in link with the wrong state is refused, and so is a later link with the old state', async () => {
  await screen.recordEvents();
  fs.writeFileSync(browserHold, '');
  try {
    await screen.press(signInLabel);
    await screen.waitForText('منتظر ورود شما در مرورگر…', { what: 'the waiting line' });
    // The browser signed in and holds the genuine link: a real token and the state this start made.
    const genuine = await waitFor(() => fs.readFileSync(browserLog, 'utf8').match(/location (inkwarden:\/\/auth\?\S+)/)?.[1],
      { what: 'the held sign-in link' });
    const { searchParams } = new URL(genuine);
    const state = searchParams.get('state');
    const wrong = `inkwarden://auth?token=${searchParams.get('token')}&state=${state[0] === 'A' ? 'B' : 'A'}${state.slice(1)}`;

    assert.equal((await run(programPath, [wrong])).code, 0);
    await waitFor(async () => (await screen.alerts()).includes(notStartedHere), { what: 'the failure text' });
    assert.equal((await screen.text()).includes('منتظر ورود شما در مرورگر…'), false, 'the waiting line is gone');
    assert.deepEqual((await screen.buttons()).map((b) => b.label), [signInLabel]);
    assert.deepEqual(await screen.alertDirections(), ['ltr'], 'the English text reads left to right in the Persian card');
    await screen.screenshot('journey-wrong-state');

    assert.equal((await run(programPath, [genuine])).code, 0);
    await waitFor(async () => (await screen.events('sign-in-failed')).length === 2, { what: 'the second refusal' });
    assert.deepEqual(await screen.events('sign-in-failed'), [
      { event: 'sign-in-failed', payload: notStartedHere },
      { event: 'sign-in-failed', payload: notStartedHere },
    ]);
    assert.deepEqual(await screen.events('signed-in'), []);
    assert.deepEqual(await screen.alerts(), [notStartedHere]);
    assert.equal(await token(), null);
    assert.deepEqual(await screen.command('me'), { ok: true, value: null });
  } finally {
    fs.rmSync(browserHold, { force: true });
  }
});

test('a device held for approval is refused until the server approves it, then Try again opens the document', async () => {
  await signIn();
  const { device_id: deviceId } = settings();
  const devices = await server.devices(await token());
  assert.deepEqual(devices.items, [{ id: deviceId, status: 'PENDING' }]);

  await screen.openCard('Welcome to Inkwarden');
  await waitFor(async () => (await screen.alerts()).includes(refused), { what: 'the refusal' });
  assert.deepEqual((await screen.buttons()).map((b) => b.label), ['تلاش دوباره', 'بازگشت']);
  await screen.screenshot('journey-device-held');

  await server.approveDevice(deviceId);
  await screen.press('تلاش دوباره');
  await screen.waitForPage('صفحه 1');
  await screen.waitForText('Welcome to Inkwarden');
  assert.deepEqual(await screen.alerts(), []);
  await screen.press('بستن');
  await screen.waitForText(libraryHeading);
});

test('signing out and in again reuses the device, and the keyring keeps its key in between', async () => {
  const before = { settings: settings(), key: await keyringSecret('device-key'), token: await token() };
  assert.ok(before.key?.length > 0 && before.token);

  await screen.press('خروج');
  await screen.waitForText(signInLabel, { what: 'the sign-in screen' });
  assert.equal(await token(), null);
  assert.deepEqual(await keyringSecret('device-key'), before.key);
  assert.deepEqual(settings(), before.settings);
  assert.equal((await server.call('GET', '/api/auth/me', { token: before.token })).status, 401, 'the server was told');

  await signIn();
  const after = await token();
  assert.ok(after && after !== before.token);
  assert.deepEqual(await keyringSecret('device-key'), before.key);
  assert.deepEqual(settings(), before.settings);
  assert.deepEqual((await server.devices(after)).items, [{ id: before.settings.device_id, status: 'ACTIVE' }]);
});

test('a token revoked on the server while the program is closed leads to the sign-in screen and leaves the keyring', async () => {
  const stored = await token();
  assert.ok(stored);
  await screen.close();
  assert.equal((await server.call('POST', '/api/auth/logout', { token: stored })).status, 204);

  screen = await suite.startScreen();
  await screen.waitForText(signInLabel, { what: 'the sign-in screen' });
  assert.equal(await token(), null);
  await screen.screenshot('journey-token-revoked');
});

test('a document link given at start opens the document once the user has signed in', async () => {
  const listing = await server.library(await server.login(), 1);
  const document = listing.items.find((item) => item.title === 'Field Notes on Bookbinding');
  await screen.close();

  screen = await suite.startScreen({ args: [`inkwarden://open?pdf=${document.id.toUpperCase()}`] });
  await screen.waitForText(signInLabel, { what: 'the sign-in screen' });
  await screen.press(signInLabel);
  await screen.waitForPage('صفحه 1');
  await screen.waitForText('Field Notes on Bookbinding');
  assert.equal(await screen.pageCounter(), '1 / 12');
  await screen.screenshot('journey-link-at-start');
  await screen.press('بستن');
  await screen.waitForText(libraryHeading);
});
