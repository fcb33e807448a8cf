// A small W3C WebDriver client over fetch, for WebKitWebDriver.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { stopChild } from './stop.mjs';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// What the suite is waiting for, written to the file e2e/run.sh names, which
// prints it when the suite's time limit strikes: the innermost wait still
// going, or the last one that ended.
const statusFile = process.env.INKWARDEN_E2E_STATUS;
const waiting = [];
let lastWait = null;
function reportWaits() {
  if (!statusFile) return;
  const current = waiting.at(-1);
  const line = current ? `waiting for ${current.what} (since ${current.since})` : lastWait && `last waited for ${lastWait}`;
  try {
    fs.writeFileSync(statusFile, `${line}\n`);
  } catch {
    // the harness's status is a help, never a reason to fail
  }
}

export async function waitFor(check, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const wait = { what, since: new Date().toISOString().slice(11, 19) };
  waiting.push(wait);
  reportWaits();
  try {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      try {
        const value = await check();
        if (value) return value;
      } catch (error) {
        last = error;
      }
      await new Promise((r) => setTimeout(r, interval));
    }
    throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
  } finally {
    waiting.splice(waiting.indexOf(wait), 1);
    lastWait = what;
    reportWaits();
  }
}

// `target` ("host:port") attaches the driver to a program that is already
// running with its inspector server there, instead of starting one.
// `prefix` runs the driver under another command (dbus-run-session, say),
// with `env`; the driver and everything under it are stopped as one group.
// `stop()` resolves once the driver has ended.
export async function startDriver({ target, prefix = [], env = process.env } = {}) {
  const port = await freePort();
  const args = [`--port=${port}`];
  if (target) args.push(`--target=${target}`);
  const command = [...prefix, 'WebKitWebDriver', ...args];
  const child = spawn(command[0], command.slice(1), { stdio: ['ignore', 'ignore', 'inherit'], env, detached: prefix.length > 0 });
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${url}/status`)).ok, { what: 'WebKitWebDriver' });
  return {
    url,
    stop: () => stopChild(child, { group: prefix.length > 0 }),
  };
}

async function command(url, method, path, body, timeout = 60000) {
  const response = await fetch(url + path, {
    method,
    signal: AbortSignal.timeout(timeout),
    headers: body ? { 'Content-Type': 'application/json' } : undefined,
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await response.json();
  // A driver error has an error status; a script's own result may well
  // carry an "error" member.
  if (!response.ok) {
    const error = new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    error.webdriver = json.value;
    throw error;
  }
  return json.value;
}

export class Session {
  constructor(driverUrl, id) {
    this.driverUrl = driverUrl;
    this.id = id;
    this.base = `/session/${id}`;
    this.calls = 0;
  }

  // Starts the program (or attaches to one listening at targetPort).
  static async create(driverUrl, browserOptions, { timeout } = {}) {
    const value = await command(driverUrl, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': browserOptions } },
    }, timeout);
    return new Session(driverUrl, value.sessionId);
  }

  send(method, path, body) {
    return command(this.driverUrl, method, this.base + path, body);
  }

  execute(script, args = []) {
    return this.send('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, args = []) {
    return this.send('POST', '/execute/async', { script, args });
  }

  // Calls a command of the program through the page's message handler and
  // returns its reply, { ok: true, value } or { ok: false, error }. The reply
  // is parked in the page and collected.
  async callCommand(name, args = {}) {
    const key = `__call${++this.calls}`;
    await this.execute(
      `const key = arguments[2];
       window[key] = null;
       window.webkit.messageHandlers.inkwarden.postMessage({ command: arguments[0], args: arguments[1] })
         .then((reply) => { window[key] = reply; },
               (error) => { window[key] = { ok: false, error: typeof error === 'string' ? error : String(error && error.message) }; });`,
      [name, args, key],
    );
    return waitFor(() => this.execute('return window[arguments[0]]', [key]), { what: `the answer of ${name}` });
  }

  async screenshot() {
    return Buffer.from(await this.send('GET', '/screenshot'), 'base64');
  }

  async setWindowRect(width, height) {
    return this.send('POST', '/window/rect', { width, height });
  }

  async delete() {
    try {
      await command(this.driverUrl, 'DELETE', this.base);
    } catch {
      // the program may already be gone
    }
  }
}
