// The suites refuse to start the program anywhere but in the private session
// that run.sh makes: run by hand on a desktop, they would sign the
// developer's installed copy in and out of the real keyring.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function runSuite(suite, env) {
  return new Promise((resolve) => {
    execFile(process.execPath, [path.join(here, suite)], { env, timeout: 60000 }, (error, stdout, stderr) => {
      resolve({ code: error ? error.code : 0, output: stdout + stderr });
    });
  });
}

const outside = [
  ['started by hand on this bus', { INKWARDEN_TEST_SESSION_BUS: undefined }],
  ['on the user\'s own bus', { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/run/user/1000/bus' }],
  ['with the user\'s configuration', { XDG_CONFIG_HOME: '/home/reader/.config' }],
  ['in the user\'s home', { HOME: '/home/reader' }],
];

for (const [name, changes] of outside) {
  test(`a suite ${name} refuses before starting anything`, async () => {
    // A suite of its own, not a subtest of this one.
    const env = { ...process.env };
    delete env.NODE_TEST_CONTEXT;
    for (const [key, value] of Object.entries(changes)) {
      if (value === undefined) delete env[key];
      else env[key] = value;
    }
    const { code, output } = await runSuite('shell.test.mjs', env);
    assert.notEqual(code, 0);
    assert.match(output, /refusing to run outside a private session/);
    assert.doesNotMatch(output, /^ok \d/m);
  });
}
