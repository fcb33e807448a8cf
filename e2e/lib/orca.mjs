// Debian's Orca screen reader in the suite's private session, as a blind user
// runs it: the accessibility bus, a window manager that gives windows the
// focus, and Orca itself with its debug log, which records every utterance as
// "SPEECH OUTPUT: '…'" whether or not a speech synthesizer is there to say it.
//
//   const orca = await startOrca();
//   const mark = orca.mark();
//   … act …
//   const said = await orca.waitForSpeech(mark, (lines) => lines.some(…), { what });
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startAccessibilityBus } from './accessibility-bus.mjs';
import { waitFor } from './webdriver.mjs';

const run = promisify(execFile);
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

export async function startOrca() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orca-'));
  const prefs = path.join(dir, 'prefs');
  fs.mkdirSync(prefs);
  fs.writeFileSync(path.join(prefs, 'orca-customizations.py'), customizations);
  const logPath = path.join(dir, 'debug.log');

  const bus = await startAccessibilityBus();
  // Xvfb has only its built-in font; no borders, so that the window's size is its own.
  const windowManager = spawn('evilwm', ['-fn', 'fixed', '-bw', '0'], { stdio: 'ignore', detached: true });
  const orca = spawn('orca', ['--user-prefs', prefs, `--debug-file=${logPath}`], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let stderr = '';
  orca.stderr.on('data', (chunk) => {
    stderr = (stderr + chunk).slice(-4000);
  });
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

  const stopAll = () => {
    for (const child of [orca, windowManager]) {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
    bus.stop();
  };

  // Orca takes its time to start (it loads its scripts and registers for every event); it says so when it is ready.
  try {
    await waitFor(() => {
      if (exited !== null) throw new Error(`Orca ended (${exited}): ${stderr}`);
      return spoken().some((s) => s.startsWith('Screen reader on'));
    }, { what: 'Orca to start', timeout: 120000, interval: 250 });
  } catch (error) {
    stopAll();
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

    /** Gives the window with this title the focus, as a desktop does when the user picks it. */
    async focusWindow(title) {
      // Only the window shown: GTK's hidden leader window bears the program's name too, and activating it
      // sends the window manager to a desktop of none.
      await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`, 'windowactivate', '--sync']);
    },

    /** Presses keys on the display, as a user does (`xdotool key` names: Tab, Return, Next for Page Down). */
    async press(...keys) {
      await run('xdotool', ['key', '--delay', '100', ...keys]);
    },

    stop() {
      stopAll();
      fs.mkdirSync(output, { recursive: true });
      fs.copyFileSync(logPath, path.join(output, 'orca-debug.log'));
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}
