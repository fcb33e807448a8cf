// A hostile server. A relay on the program's server port (lib/hostile-relay.mjs)
// answers a share of the program's API requests with generated wrong answers:
// every kind of status, bodies of every type and of sizes past the limits,
// broken JSON and framing, huge numbers, deep nesting, invalid UTF-8, cut,
// dripped and stalled deliveries and closed connections. The rest it passes to
// the demo server behind it, so that the journey goes on: the program signs
// in, lists, opens, reads, closes and signs out, over and over, and is
// restarted now and then. After every step, once the screen has settled:
//   - the program is alive and its window answers a script;
//   - no step took longer than the transport's time limit plus some slack;
//   - every error line is a bounded text;
//   - no page image that decoded to nothing is left without an error line;
//   - no script of the server's ran in the page;
//   - the resident memory of the program and its web processes is bounded.
// At the end the relay passes everything, and the program must sign in, open
// and show a page as if nothing had happened, then end cleanly, without any
// sanitizer report (run against the sanitizer build through
// INKWARDEN_E2E_PROGRAM). What was found is reported together at the end, each
// with the wrong answers given just before it.
//
// INKWARDEN_HOSTILE_ANSWERS sets the number of wrong answers (default 100),
// INKWARDEN_HOSTILE_SEED the seed (default 1).
import assert from 'node:assert/strict';
import { sanitizerReports, startAttached } from './lib/attached.mjs';
import { startHostileRelay } from './lib/hostile-relay.mjs';
import { programPath, run, serverPort } from './lib/program.mjs';
import { memoryBound, memoryOf, mib } from './lib/memory.mjs';
import { screenshot } from './lib/screenshot.mjs';
import { seeded } from './lib/seeded.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

const wrongAnswers = Number(process.env.INKWARDEN_HOSTILE_ANSWERS || 100);
const seed = Number(process.env.INKWARDEN_HOSTILE_SEED || 1);
// INKWARDEN_HOSTILE_TRACE=1 prints every step and the wrong answers given during it.
const trace = process.env.INKWARDEN_HOSTILE_TRACE === '1';

// The transport gives up on a request after 60 seconds. The relay holds no
// answer for more than a few seconds, so a step (whose requests may queue one
// behind another) that is still busy past the limit and some slack is a hang.
const stepBound = 60_000 + 15_000;
// A loading line while no request has been waiting for its answer this long
// waits for nothing: the screen neither shows the result nor says what failed.
const waitingBound = 10_000;
// How much of a server's text an error line shows: 1,000 characters and an ellipsis.
const messageCut = 1000 + 1;
// The program and its web processes together stay within memoryBound of
// lib/memory.mjs: the core's page cache, one page answer being read and its
// copy on the way to the page, the interface's held images, and a fixed
// margin for the rest; it follows from those budgets, not from the number of
// answers or their sizes.

// The interface's texts the journey presses or looks for (Persian, the default).
const label = {
  signIn: 'ورود در مرورگر',
  openAgain: 'باز کردن دوباره\u200cی مرورگر',
  library: 'کتابخانه من',
  signOut: 'خروج',
  open: 'باز کردن',
  previous: 'قبلی',
  next: 'بعدی',
  close: 'بستن',
  goTo: 'رفتن به صفحه',
  zoom: 'بزرگ\u200cنمایی',
  tryAgain: 'تلاش دوباره',
  back: 'بازگشت',
  loading: 'در حال بارگذاری…',
  opening: 'در حال باز کردن…',
  waiting: 'منتظر ورود شما در مرورگر…',
  loadingPage: 'در حال بارگذاری صفحه',
  noDocs: 'هنوز سندی با شما به اشتراک گذاشته نشده است.',
  pageAlt: 'صفحه ',
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the window shows, read in one script. Texts of any length are measured
// without handing them back whole.
const observeScript = `
const label = arguments[0];
const buttons = [...document.querySelectorAll('button')].filter((b) => !b.disabled);
const named = (name) => buttons.filter((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === name).length;
const paragraphs = [...document.querySelectorAll('p, span')].map((p) => p.textContent);
const has = (text) => paragraphs.includes(text);
const alerts = [...document.querySelectorAll('[role="alert"]')].map((alert) => {
  const copy = alert.cloneNode(true);
  copy.querySelectorAll('button').forEach((b) => b.remove());
  const text = copy.textContent.trim();
  const graphemes = text.length > 200000 ? null : [...new Intl.Segmenter().segment(text)].length;
  return { units: text.length, graphemes, start: text.slice(0, 80) };
});
const image = document.querySelector('img[alt^="' + label.pageAlt + '"]');
const reader = document.querySelector('input[aria-label="' + label.goTo + '"]') !== null;
const library = [...document.querySelectorAll('h1')].some((h) => h.textContent === label.library);
const screen = reader ? 'reader'
  : library ? 'library'
  : named(label.signIn) + named(label.openAgain) > 0 ? 'login'
  : named(label.tryAgain) > 0 && named(label.back) > 0 ? 'open-error'
  : has(label.opening) ? 'opening'
  : 'loading';
const counter = reader ? document.querySelector('[role="status"]')?.textContent ?? '' : '';
// Waiting for the user to sign in in the browser has no time limit; the rest waits for the server.
const signingIn = has(label.waiting);
const busy = screen === 'opening' || screen === 'loading' || signingIn
  || (reader && alerts.length === 0 && paragraphs.some((p) => p.startsWith(label.loadingPage)))
  || (library && alerts.length === 0 && !document.querySelector('li') && !has(label.noDocs));
return {
  screen, busy, signingIn, alerts, counter,
  image: image && { complete: image.complete, width: image.naturalWidth, alt: image.alt },
  openable: buttons.filter((b) => b.textContent.trim() === label.open).length,
  canPrevious: named(label.previous) > 0, canNext: named(label.next) > 0,
  canTryAgain: named(label.tryAgain) > 0,
  scriptRan: window.__hostile === true,
};`;


let relay;
let documents;

// The test starts the program again and again itself.
const { test } = e2eSuite({
  relay: (target) => startHostileRelay({ port: serverPort, target, seed, wrongAnswers, trace }), program: false,
  ready: async ({ server, relay: started }) => {
    relay = started;
    const token = await server.login();
    const listing = [...(await server.library(token, 1)).items, ...(await server.library(token, 2)).items];
    documents = listing.filter((item) => item.delivery === 'PAGES' && item.availability === 'AVAILABLE').map((item) => item.id);
  },
});

test(`the program stays whole through ${wrongAnswers} wrong answers of a server (seed ${seed})`, async () => {
  const rng = seeded(seed).fork();
  const findings = new Map();
  const started = Date.now();
  let program = null;
  let steps = 0;
  let restarts = 0;
  let peakRss = 0;
  let peakHwm = 0;
  const slowest = { ms: 0, step: '' };

  const found = (what, detail) => {
    const seen = findings.get(what) ?? [];
    if (seen.length === 0) console.log(`# found: ${what}: ${detail}`);
    if (seen.length < 3) seen.push({ detail, step: steps, before: relay.log.slice(-3).map((a) => `#${a.n} ${a.endpoint} ${a.status} ${a.bytes} B: ${a.label}`) });
    else seen.push(null);
    findings.set(what, seen);
  };

  const checkSanitizer = () => {
    const reports = sanitizerReports(program.stderr());
    if (reports.length > 0) found('a sanitizer report', reports.slice(0, 5).join('\n'));
  };

  const start = async () => {
    program = await startAttached();
  };

  // Closes the window as a user would: the process must end, cleanly.
  const stop = async () => {
    program.session.send('DELETE', '/window').catch(() => {});
    const end = await Promise.race([program.exited, sleep(30_000).then(() => null)]);
    if (!end) found('the program did not end within 30 s of its window closing', '');
    else if (end.code !== 0 || end.signal) found('the program ended badly when its window closed', `code ${end.code}, signal ${end.signal}`);
    checkSanitizer();
    await program.stop();
    program = null;
  };

  const restart = async () => {
    restarts++;
    await stop();
    await start();
  };

  // The program died, or stopped answering: say so and carry on with a new one.
  const revive = async (what, detail) => {
    found(what, `${detail}\n${program.stderr().slice(-2000)}`);
    checkSanitizer();
    await program.stop();
    await start();
  };

  const alive = () => program.child.exitCode === null && program.child.signalCode === null;

  const observe = () => program.session.execute(observeScript, [label]);

  // Waits until no request waits for its answer and the screen shows a result, not a loading line.
  const settle = async (since, step) => {
    await sleep(300);
    for (;;) {
      if (!alive()) return null;
      const elapsed = Date.now() - since;
      if (elapsed > stepBound) {
        const shown = await program.session.execute('return document.body.innerText.slice(0, 300)').catch((e) => e.message);
        found('a step did not end within the transport\'s time limit and slack', `${step}: the screen shows "${shown}"`);
        await screenshot(program.session, `hostile-hang-${steps}`).catch(() => {});
        return null;
      }
      const quiet = relay.quietFor();
      if (quiet >= 400) {
        const state = await observe();
        if (!state.busy || (quiet >= waitingBound && !state.signingIn)) {
          if (state.busy) {
            const shown = await program.session.execute('return document.body.innerText.slice(0, 300)');
            found('a screen that waits while nothing is asked of the server', `${step} on ${state.screen}: "${shown}"`);
            await screenshot(program.session, `hostile-waiting-${steps}`).catch(() => {});
          }
          if (elapsed > slowest.ms) Object.assign(slowest, { ms: elapsed, step });
          return state;
        }
      }
      await sleep(150);
    }
  };

  const check = async (state, step) => {
    for (const alert of state.alerts) {
      if (alert.units > 20 * messageCut || alert.graphemes === null || alert.graphemes > messageCut) {
        found('an error line longer than the cut', `${step}: ${alert.graphemes ?? 'over 200,000'} characters (${alert.units} UTF-16 units): "${alert.start}…"`);
      }
    }
    if (state.image?.complete && state.image.width === 0 && state.alerts.length === 0) {
      // The interface may still be finding out: look again a moment later.
      await sleep(1000);
      const again = await observe();
      if (again.image?.complete && again.image.width === 0 && again.alerts.length === 0) {
        found('a page image that decoded to nothing, without an error line', `${step}: ${again.image.alt}, counter ${again.counter}`);
      }
    }
    if (state.scriptRan) found('a script of the server\'s ran in the page', step);
    const memory = memoryOf(program.child.pid);
    peakRss = Math.max(peakRss, memory.rss);
    peakHwm = Math.max(peakHwm, memory.peak);
    if (memory.rss > memoryBound) found('resident memory past the bound', `${step}: ${mib(memory.rss)}`);
  };

  const pageCountOf = (counter) => Number(counter.split('/')[1]?.trim() ?? 1) || 1;

  // The next thing a user does on this screen, chosen by the seeded source.
  const moves = {
    login: () => ({ signIn: 1 }),
    library: (s) => ({ open: s.openable > 0 ? 4 : 0, link: 2, previous: s.canPrevious ? 1 : 0, next: s.canNext ? 1 : 0, signOut: 2, restart: 0.4 }),
    'open-error': () => ({ tryAgain: 2, back: 1, link: 0.5 }),
    reader: (s) => ({
      next: s.canNext ? 3 : 0, previous: s.canPrevious ? 1 : 0, key: 1, goTo: 2, zoom: 1,
      tryAgain: s.canTryAgain ? 3 : 0, close: 1, link: 0.5, restart: 0.3,
    }),
  };

  const press = (name, index = 0) => program.session.execute(`
    const matching = [...document.querySelectorAll('button')].filter((b) => !b.disabled &&
      (b.getAttribute('aria-label') ?? b.textContent.trim()) === arguments[0]);
    matching[Math.min(arguments[1], matching.length - 1)]?.click();`, [name, index]);

  const act = async (move, state) => {
    switch (move) {
      case 'signIn':
        // The card's one button, named for opening the browser again while a sign-in is under way.
        return program.session.execute(`[...document.querySelectorAll('button')].find((b) => !b.disabled &&
          arguments[0].includes(b.textContent.trim()))?.click();`, [[label.signIn, label.openAgain]]);
      case 'open':
        return press(label.open, rng.int(Math.min(state.openable, 20)));
      case 'link':
        return run(programPath, [`inkwarden://open?pdf=${rng.pick(documents)}`]);
      case 'previous':
        return press(label.previous);
      case 'next':
        return press(label.next);
      case 'signOut':
        return press(label.signOut);
      case 'tryAgain':
        return press(label.tryAgain);
      case 'back':
        return press(label.back);
      case 'close':
        return press(label.close);
      case 'restart':
        return restart();
      case 'key':
        // The reader's keys act on the whole window.
        return program.session.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true }));`,
          [rng.pick(['PageDown', 'PageUp', 'ArrowLeft', 'ArrowRight', 'Home', 'End'])]);
      case 'goTo': {
        const count = pageCountOf(state.counter);
        const page = rng.pick([1, count, Math.min(count, 3), 1 + rng.int(count), count + 1]);
        return program.session.execute(`const box = document.querySelector('input[aria-label="' + arguments[0] + '"]');
          box.value = String(arguments[1]);
          box.dispatchEvent(new Event('input', { bubbles: true }));
          box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`, [label.goTo, page]);
      }
      case 'zoom':
        return program.session.execute(`const select = document.querySelector('select[aria-label="' + arguments[0] + '"]');
          select.value = select.options[arguments[1] % select.options.length].value;
          select.dispatchEvent(new Event('change', { bubbles: true }));`, [label.zoom, rng.int(8)]);
      default:
        throw new Error(`no move ${move}`);
    }
  };

  await start();
  let state = await settle(Date.now(), 'start');
  while (!relay.done()) {
    steps++;
    if (!alive()) {
      await revive('the program ended', `after step ${steps - 1}: code ${program.child.exitCode}, signal ${program.child.signalCode}`);
    } else if (state === null) {
      // A hang was reported: start again from a fresh program.
      restarts++;
      checkSanitizer();
      await program.stop();
      await start();
    } else {
      const weights = (moves[state.screen] ?? (() => ({ restart: 1 })))(state);
      const move = rng.weighted(weights);
      const step = `${steps}: ${move} on ${state.screen}${state.counter ? ` at ${state.counter}` : ''}`;
      if (trace) console.log(`# step ${step}`);
      try {
        await act(move, state);
      } catch (error) {
        if (alive()) {
          found('the window did not answer', `${step}: ${error.message}`);
          state = null;
        }
        continue;
      }
    }
    const since = Date.now();
    state = await settle(since, `step ${steps}`).catch(async (error) => {
      if (alive()) found('the window did not answer', `step ${steps}: ${error.message}`);
      return null;
    });
    if (state) {
      await check(state, `step ${steps} (${state.screen})`).catch((error) => {
        if (alive()) found('the window did not answer', `step ${steps}: ${error.message}`);
        state = null;
      });
    }
  }

  // The server is itself again: the program must read as if nothing had happened.
  console.log(`# ${relay.given()} wrong answers in ${steps} steps, ${restarts} restarts, ${((Date.now() - started) / 1000).toFixed(0)} s;`
    + ` per endpoint (passed/wrong): ${Object.entries(relay.counts).map(([e, c]) => `${e} ${c.passed}/${c.wrong}`).join(', ')}`);
  console.log(`# memory of the program and its web processes: at most ${mib(peakRss)} resident after a step, peak ${mib(peakHwm)};`
    + ` slowest step ${slowest.ms} ms (${slowest.step})`);
  if (alive()) await stop();
  else await revive('the program ended', 'at the end of the run');
  if (!program) await start();
  const finalState = await settle(Date.now(), 'the last start');
  if (finalState?.screen === 'login') {
    await press(label.signIn);
    await waitFor(async () => (await observe()).screen === 'library', { what: 'the library after signing in', timeout: 30_000 });
  }
  await run(programPath, [`inkwarden://open?pdf=${documents[0]}`]);
  const shown = await waitFor(async () => {
    const now = await observe();
    return now.image?.complete && now.image.width > 0 && now;
  }, { what: 'the first page once the server is itself again', timeout: 30_000 });
  assert.deepEqual(shown.alerts, []);
  await stop();

  const report = [...findings].map(([what, seen]) =>
    `${what} (${seen.length} times), first:\n${seen.filter(Boolean).map((s) => `  step ${s.step}: ${s.detail}\n    after ${s.before.join('\n          ')}`).join('\n')}`);
  assert.deepEqual(report, [], report.join('\n\n'));
  // The journey reached every endpoint the program uses, and each met wrong answers.
  const unmet = ['me', 'devices', 'register', 'library', 'open', 'page', 'seek', 'logout'].filter((endpoint) => !(relay.counts[endpoint]?.wrong > 0));
  assert.deepEqual(unmet, [], 'endpoints that met no wrong answer');
});
