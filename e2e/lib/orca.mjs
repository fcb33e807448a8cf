// Debian's Orca screen reader in the suite's private session, as a blind user
// runs it: the accessibility bus, a window manager that gives windows the
// focus, and Orca itself with its debug log, which records every utterance as
// "SPEECH OUTPUT: '…'" whether or not a speech synthesizer is there to say it.
//
//   const desktop = await startDesktop();
//   const orca = await startOrca(desktop);
//   const mark = orca.mark();
//   … act …
//   const said = await orca.waitForSpeech(mark, (lines) => lines.some(…), { what });
//   await orca.stop();   // the desktop stays, and Orca can start on it again
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startAccessibilityBus } from './accessibility-bus.mjs';
import { stopChild } from './stop.mjs';
import { waitFor } from './webdriver.mjs';
import { startWindowManager } from './window-manager.mjs';

const run = promisify(execFile);
// The log of each Orca started, in order: the first one's is orca-debug.log.
let orcasStarted = 0;
// Orca's whole log is kept there for a person to read when a journey fails.
const output = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'output');

// Orca's own start-up file: its debug log is written in blocks, and the suite
// reads it while Orca runs, so every line goes out as it is written.
const customizations = `import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
`;

/**
 * The utterances of a debug log, in order. An entry reads "hh:mm:ss.micro - SPEECH OUTPUT: 'text'" and then
 * the voice it was said in, a dictionary ("{'established': False}") or " voice=name"; the text may run over
 * several lines.
 */
export function utterancesOf(log) {
  const entry = /SPEECH OUTPUT: '([\s\S]*?)' ?(?:\{[^{}\n]*\}|voice=\S+)?$/gm;
  return [...log.matchAll(entry)].map((m) => m[1]);
}

/** Spoken text as one line without Orca's sentence end, so that assertions read as the words. */
export const words = (utterance) => utterance.replace(/\s+/g, ' ').replace(/[.\s]+$/, '').trim();

/** Gives the window with this title the focus, as a desktop does when the user picks it. */
export async function focusWindow(title) {
  // Only the window shown: GTK's hidden leader window bears the program's name too, and activating it
  // sends the window manager to a desktop of none.
  await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`, 'windowactivate', '--sync']);
}

/** Presses keys on the display, as a user does (`xdotool key` names: Tab, Return, Next for Page Down). */
export async function press(...keys) {
  await run('xdotool', ['key', '--delay', '100', ...keys]);
}

/**
 * The desktop a screen reader starts on: the session's accessibility bus, and a window manager that gives
 * windows the focus. A program started on it before any Orca finds nobody listening.
 */
export async function startDesktop() {
  const bus = await startAccessibilityBus();
  const windowManager = await startWindowManager();
  return {
    /** The events that listeners have registered with the accessibility registry ("Object:StateChanged:Focused"). */
    async registeredEvents() {
      const { stdout: address } = await run('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus',
        '--method', 'org.a11y.Bus.GetAddress']);
      const { stdout } = await run('gdbus', ['call', '--address', address.match(/'([^']*)'/)[1], '--dest', 'org.a11y.atspi.Registry',
        '--object-path', '/org/a11y/atspi/registry', '--method', 'org.a11y.atspi.Registry.GetRegisteredEvents']);
      return [...stdout.matchAll(/\('[^']*', '([^']*)'\)/g)].map((m) => m[1]);
    },
    async stop() {
      await windowManager.stop();
      await bus.stop();
    },
  };
}

// Orca refuses to start while its user has another Orca anywhere on the machine: it asks
// `pgrep -u UID -x orca`, which sees other sessions' Orcas (another test run's, a developer's own).
// This one counts only those of its own process session, which is the Orca's own (it is detached).
const pgrepOfOwnSession = `#!/bin/sh
exec /usr/bin/pgrep --session 0 "$@"
`;

/**
 * Orca's environment: the session's buses and display, but configuration, data, cache and runtime folders of
 * its own under `dir`, so that its settings and the speech server it spawns (whose socket is in the runtime
 * folder) are not those of any other Orca on the machine.
 */
function isolatedEnv(dir) {
  const folder = (name, mode = 0o755) => {
    const made = path.join(dir, name);
    fs.mkdirSync(made, { recursive: true, mode });
    return made;
  };
  const bin = folder('bin');
  fs.writeFileSync(path.join(bin, 'pgrep'), pgrepOfOwnSession, { mode: 0o755 });
  return {
    ...process.env,
    PATH: `${bin}:${process.env.PATH}`,
    XDG_CONFIG_HOME: folder('config'),
    XDG_DATA_HOME: folder('data'),
    XDG_CACHE_HOME: folder('cache'),
    XDG_RUNTIME_DIR: folder('runtime', 0o700),
  };
}

/** Starts Orca on the desktop (on a desktop of its own, which it stops with itself, when none is given). */
export async function startOrca(desktop) {
  const own = desktop ? null : await startDesktop();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orca-'));
  const prefs = path.join(dir, 'prefs');
  fs.mkdirSync(prefs);
  fs.writeFileSync(path.join(prefs, 'orca-customizations.py'), customizations);
  const logPath = path.join(dir, 'debug.log');

  orcasStarted += 1;
  const logName = orcasStarted === 1 ? 'orca-debug.log' : `orca-debug-${orcasStarted}.log`;
  const orca = spawn('orca', ['--user-prefs', prefs, `--debug-file=${logPath}`],
    { env: isolatedEnv(dir), stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  // Orca says why it would not start on its standard output.
  let told = '';
  const keep = (chunk) => {
    told = (told + chunk).slice(-4000);
  };
  orca.stdout.on('data', keep);
  orca.stderr.on('data', keep);
  let exited = null;
  orca.on('exit', (code, signal) => {
    exited = `${code ?? signal}`;
  });

  const read = () => {
    try {
      return fs.readFileSync(logPath, 'utf8');
    } catch {
      return '';
    }
  };
  const spoken = () => utterancesOf(read());

  const stopAll = async () => {
    await stopChild(orca, { group: true });
    await own?.stop();
  };

  // Orca takes its time to start (it loads its scripts and registers for every event); it says so when it is ready.
  try {
    await waitFor(() => {
      if (exited !== null) throw new Error(`Orca ended (${exited}): ${told}`);
      return spoken().some((s) => s.startsWith('Screen reader on'));
    }, { what: 'Orca to start', timeout: 120000, interval: 250 });
  } catch (error) {
    await stopAll();
    throw error;
  }

  return {
    logPath,

    /** A point in what Orca has said; what follows it is said after now. */
    mark: () => spoken().length,

    /** What Orca said after the mark (and before the other mark, when given). */
    said: (from, to) => spoken().slice(from, to),

    /** Waits until what Orca said after the mark satisfies `check`, and returns it. */
    async waitForSpeech(from, check, { what = 'Orca to speak', timeout = 60000 } = {}) {
      try {
        return await waitFor(() => {
          const lines = spoken().slice(from);
          return check(lines) && lines;
        }, { what, timeout, interval: 200 });
      } catch (error) {
        error.message += `\nOrca said: ${JSON.stringify(spoken().slice(from))}`;
        throw error;
      }
    },

    /**
     * Waits until Orca has worked through what it was given: its log stays unchanged for `quiet` ms. Used
     * before asserting that something was said only once.
     */
    async settle({ quiet = 2000, timeout = 60000 } = {}) {
      let size = -1;
      let since = Date.now();
      await waitFor(() => {
        const now = fs.statSync(logPath).size;
        if (now !== size) {
          size = now;
          since = Date.now();
          return false;
        }
        return Date.now() - since >= quiet;
      }, { what: 'Orca to fall quiet', timeout, interval: 200 });
    },

    focusWindow,
    press,

    /** Ends Orca; once it has, its listeners are gone from the registry. */
    async stop() {
      await stopAll();
      fs.mkdirSync(output, { recursive: true });
      if (fs.existsSync(logPath)) fs.copyFileSync(logPath, path.join(output, logName));
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}
