// The program, driven through WebDriver (the end-to-end helpers' Screen):
// its sign-in, and the steps of a reading, with figures taken inside its page.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { installFakeBrowser } from '../../e2e/lib/desktop.mjs';
import { Screen } from '../../e2e/lib/screen.mjs';
import { startDriver, waitFor } from '../../e2e/lib/webdriver.mjs';
import { program } from './settings.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const measureSource = fs.readFileSync(path.join(here, '..', 'page', 'measure.js'), 'utf8');

export let screen;
export let session;

// Starts the driver and the program, signs in with the stand-in browser, and
// switches the interface to English. Returns the driver.
let driver = null;

export async function signIn() {
  process.env.INKWARDEN_PROGRAM = program;
  process.env.INKWARDEN_FAKE_BROWSER_LOG = path.join(process.env.HOME, 'fake-browser.log');
  installFakeBrowser();
  driver = await startDriver();
  await startProgram(async () => {
    await screen.press('ورود در مرورگر');
    await screen.waitForText('کتابخانه من');
  });
  return driver;
}

async function startProgram(reachLibrary) {
  screen = await Screen.start(driver);
  session = screen.session;
  await session.send('POST', '/timeouts', { script: 600000 });
  await reachLibrary();
  if (!(await screen.text()).includes('My Library')) {
    await session.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
    await screen.waitForText('My Library');
  }
  await prepareProgramPage();
}

// Ends the program and starts it afresh, still signed in (its token stays in
// the keyring), at the library in English: a new process, as a reference
// window started for one measurement is.
export async function restartProgram() {
  await screen.close();
  await startProgram(() => waitFor(async () => /My Library|کتابخانه من/.test(await screen.text()),
    { what: 'the library after a restart', timeout: 30000 }));
}
export const inPage = (body, args = []) => session.executeAsync(
  `const done = arguments[arguments.length - 1];
   (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1)).then(done, (e) => done({ error: String(e && e.stack || e) }));`,
  args).then((value) => {
  if (value && typeof value === 'object' && 'error' in value && Object.keys(value).length === 1) throw new Error(value.error);
  return value;
});

export const shownPage = `const img = document.querySelector('img[alt]');
  const page = img && window.inkBench.shown(img) ? Number((img.alt.match(/\\d+/) || [])[0]) : null;`;

export async function prepareProgramPage() {
  await session.execute(`${measureSource}; return true;`);
  // Every page image the interface holds is a blob address: count the live ones.
  await session.execute(`if (!window.inkLiveUrls) {
      const live = new Set(); window.inkLiveUrls = live; window.inkMostUrls = 0;
      const create = URL.createObjectURL.bind(URL), revoke = URL.revokeObjectURL.bind(URL);
      URL.createObjectURL = (o) => { const u = create(o); live.add(u); window.inkMostUrls = Math.max(window.inkMostUrls, live.size); return u; };
      URL.revokeObjectURL = (u) => { live.delete(u); revoke(u); };
      // Each command call and page fetch, stamped, to show where a far jump's time goes.
      window.inkCalls = [];
      // What the page's script threw without catching, for a turn that never comes on screen.
      window.inkErrors = [];
      window.addEventListener('error', (e) => window.inkErrors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.inkErrors.push(String(e.reason)));
      const pageFetch = window.fetch.bind(window);
      window.inkFetchDelay = 0;
      window.fetch = async (url, init) => {
        const call = { what: String(url).split('/').pop(), start: performance.now() };
        window.inkCalls.push(call);
        if (window.inkFetchDelay > 0) await new Promise((resolve) => setTimeout(resolve, window.inkFetchDelay));
        try { return await pageFetch(url, init); } finally { call.end = performance.now(); }
      };
      const handler = window.webkit.messageHandlers.inkwarden;
      const post = handler.postMessage.bind(handler);
      handler.postMessage = async (message) => {
        const call = { what: message && message.command, start: performance.now() };
        window.inkCalls.push(call);
        try { return await post(message); } finally { call.end = performance.now(); }
      };
    } return true;`);
}

export const longTitle = 'Long Archive';

export async function currentPage() {
  return waitFor(() => session.execute(`${shownPage} return page;`), { what: 'a page on show', timeout: 30000 });
}

export async function openLongDocument() {
  await screen.openCard(longTitle);
  await currentPage();
}

export async function closeDocument() {
  await screen.press('Close');
  await screen.waitForText('My Library');
}

// Waits until no command or page fetch of the interface is in flight and none ended for `quiet` ms.
export const settle = (quiet) => inPage(`const [quiet] = args;
  for (;;) {
    const calls = window.inkCalls;
    const busy = calls.some((c) => c.end === undefined);
    const last = calls.reduce((most, c) => Math.max(most, c.end ?? 0), 0);
    if (!busy && performance.now() - last >= quiet) return true;
    await window.inkBench.sleep(25);
  }`, [quiet]);

// One key pressed through the driver, then the page it leads to on screen: ms from the key.
export async function turnByKey(key, target) {
  const start = Date.now();
  await screen.pressKey(key);
  await waitFor(() => session.execute(`${shownPage} return page === arguments[0];`, [target]),
    { what: `page ${target} on show`, timeout: 60000, interval: 5 });
  return Date.now() - start;
}

// A jump with the page-number box. With `duringFetch`, the next page is turned
// to first and the jump made while the fetch of its neighbour is in flight.
export async function goTo(page, { duringFetch = false } = {}) {
  return inPage(`const [target, duringFetch] = args;
    const input = document.querySelector('input');
    if (duringFetch) {
      const before = window.inkCalls.length;
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
      for (let i = 0; i < 200 && !window.inkCalls.slice(before).some((c) => c.end === undefined && /get_page|seek/.test(c.what)); i += 1) {
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
    }
    input.value = String(target);
    const from = performance.now();
    const mark = window.inkCalls.length;
    const result = await window.inkBench.onScreen(
      () => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })),
      () => { ${shownPage} return page === target; });
    result.calls = window.inkCalls.slice(mark).map((c) => ({ what: c.what, start: c.start - from, end: (c.end ?? NaN) - from }));
    return result;`, [page, duringFetch]);
}

export async function setScale(scale) {
  await session.execute(`const select = document.querySelector('select');
    select.value = String(arguments[0]); select.dispatchEvent(new Event('change', { bubbles: true }));`, [scale]);
  await waitFor(() => session.execute(`const img = document.querySelector('img[alt]');
    return img && window.inkBench.shown(img) && img.naturalWidth > arguments[0]`, [scale > 1.5 ? 2000 : 0]),
  { what: `the page at scale ${scale}`, timeout: 60000 });
}

// Turns to held neighbours `count` times (each after `pause` ms, when the
// neighbour has been fetched and decoded), recording every frame throughout.
// With no pause it skims: each page turned as soon as it shows, without the
// driver's own time per key and per look at the screen.
export async function heldTurns(count, pause) {
  return inPage(`const [count, pause] = args;
    const b = window.inkBench;
    const frames = b.recordFrames();
    const turns = [];
    for (let i = 0; i < count; i += 1) {
      await b.sleep(pause);
      ${shownPage}
      const target = page + 1;
      turns.push(await b.onScreen(
        () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' })),
        () => { ${shownPage} return page === target; },
        () => { ${shownPage} return page === null; }));
    }
    await b.sleep(pause);
    return { turns, frames: frames.stop() };`, [count, pause]);
}

// Frame intervals of the idle page over two seconds.
export const idleFrames = () => inPage(`const f = window.inkBench.recordFrames(); await window.inkBench.sleep(2000); return f.stop();`);
