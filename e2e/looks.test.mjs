// How every screen and state looks, taken from the display and compared with
// the pictures in e2e/looks/ (e2e/lib/looks.mjs: the tolerance, the output,
// INKWARDEN_LOOKS_UPDATE=1). Every state in Persian and English at 1100 × 800
// with the desktop's text at 1×: the not-configured screen; the sign-in card
// idle, waiting for the browser and after a failed sign-in; the library of
// twelve items of every status, an error, its second page, the open failure,
// one item, none and the end of a page of forty; the reader with a page shown,
// dark, the key list, a page loading, a page failed, and full screen (under
// evilwm, whose act it is). The main states again 720 × 600 at 1× and with
// text at 1.5× (GDK_DPI_SCALE), and some at GDK_SCALE=2 on a display of its
// own. Each picture is taken with the pointer in the display's far corner,
// animations and the caret's blink off in GTK's settings, the caret and the
// overlay scrollbars hidden, fonts loaded and images decoded, once two
// pictures in a row agree.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after } from 'node:test';
import { signInHeldThenRefused } from './lib/desktop.mjs';
import { startDevServer } from './lib/devserver.mjs';
import { compareWithBaseline, pageDrawn, settledCapture, staleBaselines, steadyPage } from './lib/looks.mjs';
import { buildDir, instancesOf, run as runCommand, serverPort } from './lib/program.mjs';
import { startRelay } from './lib/proxy.mjs';
import { stopChild } from './lib/stop.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { tempDir } from './lib/temp-dir.mjs';
import { freePort, Session, waitFor } from './lib/webdriver.mjs';
import { startWindowManager } from './lib/window-manager.mjs';

const gtkSettings = path.join(process.env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini');
// The long library's page.
const manyCards = 40;

const texts = {
  fa: {
    notConfigured: 'تنظیم نشده', signIn: 'ورود در مرورگر', waiting: 'منتظر ورود شما در مرورگر…', library: 'کتابخانه من',
    signOut: 'خروج', previous: 'قبلی', next: 'بعدی', back: 'بازگشت', tryAgain: 'تلاش دوباره', close: 'بستن',
    noDocs: 'هنوز سندی با شما به اشتراک گذاشته نشده است.', page: (n) => `صفحه ${n}`,
    loadingPage: (n) => `در حال بارگذاری صفحه\u200cی ${n}…`,
  },
  en: {
    notConfigured: 'Not configured', signIn: 'Sign in in your browser', waiting: 'Waiting for you to sign in in the browser…',
    library: 'My Library', signOut: 'Sign out', previous: 'Previous', next: 'Next', back: 'Back', tryAgain: 'Try again',
    close: 'Close', noDocs: 'No documents have been shared with you yet.', page: (n) => `Page ${n}`,
    loadingPage: (n) => `Loading page ${n}…`,
  },
};

// Every state the walk below passes, in its order; the main ones are taken in every variant.
const allStates = ['sign-in-idle', 'sign-in-waiting', 'sign-in-failed', 'library-twelve', 'library-error', 'library-page2',
  'library-open-failed', 'reader-page', 'reader-dark', 'reader-keys', 'reader-loading', 'reader-error', 'library-one',
  'library-empty', 'library-many'];
const mainStates = ['sign-in-idle', 'library-twelve', 'reader-page', 'reader-keys'];

// The runs, each in a program started for it: the desktop's text scale and device scale (on a display of its
// own), the language, the window and the states taken. The narrow window is the narrowest the program allows,
// 600 pixels high to keep the pictures small; at twice the pixels it does not fit the suite's display.
const wide = { width: 1100, height: 800 };
const narrow = { width: 720, height: 600 };
const runs = [
  { lang: 'fa', ...wide, text: 1, scale: 1, states: allStates },
  { lang: 'en', ...wide, text: 1, scale: 1, states: allStates },
  { lang: 'fa', ...narrow, text: 1, scale: 1, states: mainStates },
  { lang: 'en', ...narrow, text: 1, scale: 1, states: mainStates },
  { lang: 'fa', ...narrow, text: 1.5, scale: 1, states: mainStates },
  { lang: 'en', ...narrow, text: 1.5, scale: 1, states: mainStates },
  // Large text in a wide window keeps the library's columns.
  { lang: 'fa', ...wide, text: 1.5, scale: 1, states: ['library-twelve'] },
  { lang: 'fa', ...narrow, text: 1, scale: 2, display: { width: 1600, height: 1300 }, states: ['sign-in-idle', 'library-twelve', 'reader-page'] },
];

let servers;
let relay;
let screen;
// The X display the program is on, its size and device scale.
let display;
const suiteDisplay = { name: process.env.DISPLAY, width: 1400, height: 1000, scale: 1 };

const caseName = (state, { lang, width, text, scale }) => `${state}-${lang}-${width}-text${text}-scale${scale}`;
// The not-configured screen and full screen are taken in both languages in the wide window at 1×.
const inBothLanguages = (state) => ['fa', 'en'].map((lang) => caseName(state, { lang, ...wide, text: 1, scale: 1 }));
const allCases = [...inBothLanguages('not-configured'), ...runs.flatMap((run) => run.states.map((state) => caseName(state, run))),
  ...inBothLanguages('reader-full-screen')];

// The demo server behind a relay on the program's port, beside servers of one document, of none and of a
// long library; each run starts the program itself.
const data = tempDir('inkwarden-looks-data-');
const suite = e2eSuite({
  serverOptions: { data },
  servers: async () => {
    // One of the demo library's documents alone in a folder.
    const oneDoc = tempDir('inkwarden-looks-one-');
    fs.copyFileSync(path.join(data, 'demo-library', 'bookbinding.pdf'), path.join(oneDoc, 'Field Notes on Bookbinding.pdf'));
    return {
      one: await startDevServer(['--docs', oneDoc], { port: await freePort() }),
      empty: await startDevServer(['--docs', tempDir('inkwarden-looks-none-')], { port: await freePort() }),
      many: await startDevServer(['--big-library', String(manyCards)], { port: await freePort(), data }),
    };
  },
  relay: true, browser: { hold: true }, program: false,
  beforeProgram: () => {
    // No animation and no blinking caret, from GTK's own settings.
    fs.mkdirSync(path.dirname(gtkSettings), { recursive: true });
    fs.writeFileSync(gtkSettings, '[Settings]\ngtk-enable-animations=false\ngtk-cursor-blink=false\n');
  },
  ready: (started) => {
    relay = started.relay;
    servers = { main: started.server, ...started.servers };
  },
});
const { test } = suite;

// Points the relay on the program's port at this server.
async function pointAt(server) {
  await relay?.close();
  relay = suite.relay = await startRelay(serverPort, Number(new URL(server.url).port));
}

async function withServerAway(body) {
  await relay.close();
  try {
    await body();
  } finally {
    await relay.open();
  }
}

// Reloads the page in that language; a mark left on the old page tells the two apart.
async function useLanguage(session, lang) {
  await session.execute(`window.__old = true; localStorage.setItem('lang', arguments[0]); location.reload();`, [lang]);
  await waitFor(() => session.execute('return !window.__old && document.documentElement.lang === arguments[0]', [lang]),
    { what: `the interface in ${lang}` });
  await steadyPage(session);
}

// WebDriver's values of the keys pressed.
const keys = { Escape: '\uE00C', F1: '\uE031', F11: '\uE03B' };

// A key pressed and released, as the keyboard does: the reader's keys act whatever its toolbar shows.
async function pressKey(value) {
  await screen.session.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [
    { type: 'keyDown', value }, { type: 'keyUp', value }] }] });
  await screen.session.send('DELETE', '/actions');
}

async function xdotool(...args) {
  const { code, stderr } = await runCommand('xdotool', args, { env: { ...process.env, DISPLAY: display.name } });
  if (code !== 0) throw new Error(`xdotool ${args.join(' ')}: ${stderr}`);
}

// The window as it looks now, against its baseline; the pointer is put in the display's far corner first.
async function look(session, name, { pointer = true } = {}) {
  if (pointer) await xdotool('mousemove', String(display.width - 1), String(display.height - 1));
  await steadyPage(session);
  await pageDrawn(session);
  const rect = await session.send('GET', '/window/rect');
  const device = Object.fromEntries(Object.entries(rect).map(([key, value]) => [key, Math.round(value * display.scale)]));
  const picture = await settledCapture(display.name, device);
  return compareWithBaseline(name, picture);
}

async function signIn(t, server) {
  await pointAt(server);
  await screen.press(t.signIn);
  await screen.waitForText(t.library, { what: 'the library' });
}

async function signOut(t) {
  await screen.press(t.signOut);
  await screen.waitForText(t.signIn, { what: 'the sign-in card after signing out' });
}

// Walks from the sign-in card through every state and back to it, taking the wanted ones; returns what
// differed from the baselines.
async function walk(run) {
  const t = texts[run.lang];
  const problems = [];
  const shoot = async (state) => {
    if (!run.states.includes(state)) return;
    const problem = await look(screen.session, caseName(state, run));
    if (problem) problems.push(`${caseName(state, run)}: ${problem}`);
  };
  const wants = (...states) => states.some((state) => run.states.includes(state));

  await screen.waitForText(t.signIn, { what: 'the sign-in card' });
  await shoot('sign-in-idle');
  if (wants('sign-in-waiting', 'sign-in-failed')) await signInHeldThenRefused(screen, t, (state) => shoot(`sign-in-${state}`));

  await signIn(t, servers.main);
  const firstPage = () => waitFor(async () => (await screen.cards()).length === 12 && (await screen.alerts()).length === 0,
    { what: 'the twelve cards of page 1' });
  await firstPage();
  await shoot('library-twelve');
  if (wants('library-error', 'library-page2')) {
    await withServerAway(async () => {
      await screen.press(t.next);
      await waitFor(async () => (await screen.alerts()).length === 1, { what: 'the library error' });
      await shoot('library-error');
    });
    await screen.press(t.tryAgain);
    await waitFor(async () => (await screen.buttons()).some((b) => b.label === t.next && b.disabled)
      && (await screen.alerts()).length === 0, { what: 'page 2' });
    await shoot('library-page2');
    await screen.press(t.previous);
    await firstPage();
  }
  if (wants('library-open-failed')) {
    await withServerAway(async () => {
      await screen.openCard('Welcome to Inkwarden');
      await waitFor(async () => (await screen.buttons()).some((b) => b.label === t.back), { what: 'the open failure' });
      await shoot('library-open-failed');
    });
    await screen.press(t.back);
    await firstPage();
  }

  await screen.openCard('Field Notes on Bookbinding');
  await screen.waitForPage(t.page(1));
  await shoot('reader-page');
  if (wants('reader-dark')) {
    await pressKey('d');
    await waitFor(() => screen.execute(`return document.querySelector('[aria-pressed="true"]') !== null`), { what: 'the dark page' });
    await shoot('reader-dark');
    await pressKey('d');
    await waitFor(() => screen.execute(`return document.querySelector('[aria-pressed="true"]') === null`), { what: 'the light page' });
  }
  if (wants('reader-keys')) {
    await pressKey(keys.F1);
    await waitFor(() => screen.execute(`return document.querySelector('dialog')?.open ?? false`), { what: 'the key list' });
    await shoot('reader-keys');
    await pressKey(keys.Escape);
    await waitFor(() => screen.execute(`return document.querySelector('dialog') === null`), { what: 'the key list closed' });
  }
  if (wants('reader-loading')) {
    relay.pause();
    try {
      await screen.goToPage(9);
      await screen.waitForText(t.loadingPage(9), { what: 'the loading line' });
      await shoot('reader-loading');
    } finally {
      relay.resume();
    }
    await screen.waitForPage(t.page(9));
  }
  if (wants('reader-error')) {
    await withServerAway(async () => {
      await screen.goToPage(3);
      await waitFor(async () => (await screen.pageCounter()) === '3 / 12'
        && (await screen.buttons()).some((b) => b.label === t.tryAgain), { what: 'the error line of page 3' });
      await shoot('reader-error');
    });
    await screen.press(t.tryAgain);
    await screen.waitForPage(t.page(3));
  }
  await screen.press(t.close);
  await screen.waitForText(t.library, { what: 'the library after closing' });

  // The same user on servers that share one document, none, and forty to a page.
  for (const [state, server, shown] of [
    ['library-one', servers.one, () => screen.cards().then((cards) => cards.length === 1)],
    ['library-empty', servers.empty, () => screen.text().then((text) => text.includes(t.noDocs))],
    ['library-many', servers.many, () => screen.cards().then((cards) => cards.length === manyCards)],
  ]) {
    if (!wants(state)) continue;
    await signOut(t);
    await signIn(t, server);
    await waitFor(shown, { what: state });
    // The long page from its end: the last cards and the pagination. Cards laid out only near the window
    // change the page's height on the way, so it is scrolled until it stays at the end.
    if (state === 'library-many') {
      await waitFor(() => screen.execute(`const end = document.documentElement.scrollHeight - innerHeight;
        if (Math.abs(scrollY - end) <= 1) return true;
        scrollTo(0, end);
        return false;`), { what: 'the end of the long page' });
    }
    await shoot(state);
  }
  await signOut(t);
  await pointAt(servers.main);
  return problems;
}

// An X server of the given size for this suite alone.
async function startDisplay({ width, height }) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    child.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { name: `:${number}`, width, height, stop: () => stopChild(child) };
}

// Starts the program on its display (the suite's, or one of its own), under a window manager when asked.
async function startProgram({ text = 1, scale = 1, display: own, managed = false } = {}) {
  await suite.stopProgram();
  screen = null;
  await suite.windowManager?.stop();
  await display?.stop?.();
  suite.windowManager = null;
  display = own ? { ...(await startDisplay(own)), scale } : suiteDisplay;
  if (managed) suite.windowManager = await startWindowManager({ display: display.name });
  screen = await suite.startProgram({ env: { DISPLAY: display.name, GDK_DPI_SCALE: String(text), GDK_SCALE: String(scale) } });
  // A run that failed half-way may have left the program signed in, and the relay elsewhere.
  await pointAt(servers.main);
  const signedIn = await waitFor(async () => {
    const shown = await screen.text();
    const found = Object.values(texts).find((t) => shown.includes(t.signIn) || shown.includes(t.library));
    return found && { t: found, yes: shown.includes(found.library) };
  }, { what: 'the sign-in card or the library' });
  if (signedIn.yes) await signOut(signedIn.t);
}

// The program, its window manager, the relay and the servers go first.
after(() => display?.stop?.());

// First, while no other instance runs: a later launch would hand over to it.
test('the not-configured screen looks as it did', async () => {
  display = suiteDisplay;
  const driver = await suite.startDriver();
  const binary = path.join(buildDir, 'bin', 'inkwarden-test-noserver');
  const session = await Session.create(driver.url, { binary, args: ['--automation'] });
  const problems = [];
  try {
    await session.setWindowRect(wide.width, wide.height);
    for (const lang of ['fa', 'en']) {
      await useLanguage(session, lang);
      await waitFor(() => session.execute(`return document.body.innerText.includes(arguments[0])`, [texts[lang].notConfigured]),
        { what: `the ${lang} not-configured screen` });
      const name = inBothLanguages('not-configured')[lang === 'fa' ? 0 : 1];
      const problem = await look(session, name);
      if (problem) problems.push(`${name}: ${problem}`);
    }
  } finally {
    await session.delete();
    await waitFor(() => instancesOf(binary).length === 0, { what: 'the program without a server to end', timeout: 20000 });
    await suite.stopProgram();
  }
  assert.deepEqual(problems, []);
});

for (const run of runs) {
  test(`${run.lang} at ${run.width} × ${run.height}, text at ${run.text}×, device scale ${run.scale}: ${run.states.length} states`,
    async () => {
      await startProgram(run);
      await screen.session.setWindowRect(run.width, run.height);
      await useLanguage(screen.session, run.lang);
      assert.deepEqual(await walk(run), []);
    });
}

// Full screen is the window manager's act.
test('full screen looks as it did, in both languages', async () => {
  await startProgram({ managed: true });
  const problems = [];
  for (const lang of ['fa', 'en']) {
    const t = texts[lang];
    await screen.session.setWindowRect(wide.width, wide.height);
    await useLanguage(screen.session, lang);
    await screen.waitForText(t.signIn, { what: 'the sign-in card' });
    await signIn(t, servers.main);
    await screen.openCard('Field Notes on Bookbinding');
    await screen.waitForPage(t.page(1));
    // The window manager gives the keyboard to the window under the pointer.
    const rect = await screen.session.send('GET', '/window/rect');
    await xdotool('mousemove', String(rect.x + Math.round(rect.width / 2)), String(rect.y + Math.round(rect.height / 2)));
    await pressKey(keys.F11);
    // The engine tells the page last, once the window has gone full screen.
    await waitFor(() => screen.execute('return document.fullscreenElement !== null && outerWidth === screen.width'), { what: 'full screen' });
    // The pointer rests in the far corner, over the page, until the toolbar has gone out of sight.
    await xdotool('mousemove', String(display.width - 1), String(display.height - 1));
    await waitFor(async () => (await screen.execute(`return document.querySelector('button').getBoundingClientRect().bottom`)) <= 0,
      { what: 'the toolbar out of sight' });
    const name = inBothLanguages('reader-full-screen')[lang === 'fa' ? 0 : 1];
    const problem = await look(screen.session, name, { pointer: false });
    if (problem) problems.push(`${name}: ${problem}`);
    await screen.press(t.close);
    await screen.waitForText(t.library, { what: 'the library after closing' });
    await signOut(t);
  }
  assert.deepEqual(problems, []);
});

test('every baseline is a case\'s', () => {
  assert.deepEqual(staleBaselines(allCases), [], 'baselines in e2e/looks/ that no case takes (INKWARDEN_LOOKS_UPDATE=1 removes them)');
});
