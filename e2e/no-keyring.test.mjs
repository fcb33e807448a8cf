// Signing in on a desktop whose session bus has no Secret Service: the
// program runs on a bus of its own whose service directory is empty, so
// nothing can be started to answer for the keyring.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test as nodeTest } from 'node:test';
import { installFakeBrowser } from './lib/desktop.mjs';
import { startDevServer } from './lib/devserver.mjs';
import { programPath } from './lib/program.mjs';
import { Screen, screenshotOnFailure } from './lib/screen.mjs';
import { tempDir } from './lib/temp-dir.mjs';
import { startDriver, waitFor } from './lib/webdriver.mjs';

let server;
let driver;
let screen;
const configHome = tempDir('inkwarden-config-');

const test = screenshotOnFailure(nodeTest, () => screen);

function busWithoutServices() {
  const dir = tempDir('inkwarden-bus-');
  fs.mkdirSync(path.join(dir, 'services'));
  const config = path.join(dir, 'session.conf');
  fs.writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${path.join(dir, 'services')}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  return config;
}

before(async () => {
  server = await startDevServer();
  installFakeBrowser({ configHome });
  driver = await startDriver({
    prefix: ['dbus-run-session', `--config-file=${busWithoutServices()}`, '--'],
    env: {
      ...process.env,
      XDG_CONFIG_HOME: configHome,
      INKWARDEN_PROGRAM: programPath,
      INKWARDEN_FAKE_BROWSER_LOG: path.join(process.env.HOME, 'fake-browser.log'),
    },
  });
  screen = await Screen.start(driver);
});

after(async () => {
  await screen?.close().catch(() => {});
  await driver?.stop();
  await server?.stop();
});

test('a browser sign-in without a keyring shows the keyring failure and stores nothing', async () => {
  await screen.press('ورود در مرورگر');
  const shown = await waitFor(async () => (await screen.alerts()).find((a) => a.startsWith('Could not use the system keychain')),
    { what: 'the keyring failure text' });
  assert.match(shown, /^Could not use the system keychain \(Couldn't access platform secure storage: .+\)\. Inkwarden keeps your sign-in in the system keyring; install and start one \(for example gnome-keyring or KWallet\) and try again\.$/s);
  assert.deepEqual(await screen.alertDirections(), ['ltr']);
  assert.deepEqual((await screen.buttons()).map((b) => b.label), ['ورود در مرورگر'], 'no longer waiting for the browser');
  await screen.screenshot('journey-no-keyring');

  assert.deepEqual(await screen.command('me'), { ok: true, value: null });
  assert.equal(fs.existsSync(path.join(configHome, 'com.inkwarden.desktop', 'settings.json')), false);
  // Enrolment never started: the server has no device for the user.
  assert.deepEqual((await server.devices(await server.login())).items, []);
});
