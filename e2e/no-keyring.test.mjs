// Signing in on a desktop whose session bus has no Secret Service: the
// program runs on a bus of its own whose service directory is empty, so
// nothing can be started to answer for the keyring.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { e2eSuite } from './lib/suite.mjs';
import { tempDir } from './lib/temp-dir.mjs';
import { waitFor } from './lib/webdriver.mjs';

let server;
let screen;
const configHome = tempDir('inkwarden-config-');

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

const { test } = e2eSuite({
  browser: { configHome },
  prefix: ['dbus-run-session', `--config-file=${busWithoutServices()}`, '--'],
  env: { XDG_CONFIG_HOME: configHome },
  ready: (started) => ({ server, screen } = started),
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
