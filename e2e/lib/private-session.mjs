// The suites start the real program, which signs in and out through the
// session's keyring and writes its settings under XDG_CONFIG_HOME. They run
// only inside the private session that in-session.sh makes, never on a
// developer's own desktop session, where they would replace or delete the
// sign-in of an installed copy.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function insideTemp(dir) {
  if (!dir) return false;
  let real;
  try {
    real = fs.realpathSync(dir);
  } catch {
    return false;
  }
  const relative = path.relative(fs.realpathSync(os.tmpdir()), real);
  return relative !== '' && !relative.startsWith('..') && !path.isAbsolute(relative);
}

// Why this process is not in the private session, or null when it is.
export function whyNotPrivate(env = process.env) {
  for (const name of ['HOME', 'XDG_RUNTIME_DIR', 'XDG_CONFIG_HOME']) {
    if (!insideTemp(env[name])) return `${name}=${env[name] ?? '(unset)'} is not a temporary directory`;
  }
  const bus = env.DBUS_SESSION_BUS_ADDRESS;
  if (!env.INKWARDEN_TEST_SESSION_BUS || env.INKWARDEN_TEST_SESSION_BUS !== bus) {
    return `DBUS_SESSION_BUS_ADDRESS=${bus ?? '(unset)'} is not the bus the test harness started`;
  }
  return null;
}

export function requirePrivateSession() {
  const reason = whyNotPrivate();
  if (reason) {
    console.error(`refusing to run outside a private session: ${reason}\nrun the suites through e2e/run.sh`);
    process.exit(2);
  }
}
