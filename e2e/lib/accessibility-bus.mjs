// The session's accessibility bus, started as a desktop starts it, and the
// environment that lets GTK and WebKit onto it (the suites otherwise keep
// them off).
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { stopChild } from './stop.mjs';
import { waitFor } from './webdriver.mjs';

const run = promisify(execFile);

async function busIsUp() {
  const { stdout } = await run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
    '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.a11y.Bus']);
  return stdout.includes('true');
}

export async function startAccessibilityBus() {
  const launcher = spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { stdio: 'ignore', detached: true });
  await waitFor(busIsUp, { what: 'the accessibility bus' });
  // The launcher and the bus daemon it started, once both have ended.
  return { stop: () => stopChild(launcher, { group: true }) };
}

/** The environment of a program that is to be seen over the accessibility bus. */
export function accessibleEnv() {
  const env = { ...process.env };
  delete env.NO_AT_BRIDGE;
  return env;
}
