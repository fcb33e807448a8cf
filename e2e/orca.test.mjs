// A real screen reader follows the journeys: Debian's Orca runs in the
// session, the program's window has the focus as on a desktop, and each step
// asserts on Orca's own words (its debug log records every utterance).
//
// With this engine (WebKitGTK 2.50, whose AT-SPI sends no event when text
// changes in place, live region or not) and Orca 43 (which presents no live
// region of a WebKitGTK page), what reaches Orca is a focus move: the
// interface hands the keyboard to a new element whose name and description
// carry the news. These journeys check that each piece of news is said, and
// said once.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test as nodeTest } from 'node:test';
import { accessibleEnv } from './lib/accessibility-bus.mjs';
import { useFakeBrowser } from './lib/desktop.mjs';
import { startDevServer } from './lib/devserver.mjs';
import { startOrca, words } from './lib/orca.mjs';
import { Screen, screenshotOnFailure } from './lib/screen.mjs';
import { startDriver, waitFor } from './lib/webdriver.mjs';

const browserLog = path.join(process.env.HOME, 'fake-browser.log');
const browserHold = path.join(process.env.HOME, 'fake-browser.hold');

const texts = {
  fa: {
    signInBrowser: 'ورود در مرورگر', openAgain: 'باز کردن دوباره\u200cی مرورگر', waiting: 'منتظر ورود شما در مرورگر…',
    library: 'کتابخانه من', open: 'باز کردن', streamed: 'نمایش صفحه\u200cبه\u200cصفحه', page: (n) => `صفحه ${n}`,
    next: 'بعدی', close: 'بستن', keyHelp: 'میان\u200cبرهای صفحه\u200cکلید',
  },
  en: {
    signInBrowser: 'Sign in in your browser', openAgain: 'Open the browser again', waiting: 'Waiting for you to sign in in the browser…',
    library: 'My Library', open: 'Open', streamed: 'Streamed page by page', page: (n) => `Page ${n}`,
    next: 'Next', close: 'Close', keyHelp: 'Keyboard shortcuts',
  },
};
const title = 'Field Notes on Bookbinding';

let server;
let driver;
let orca;
let screen;

const test = screenshotOnFailure(nodeTest, () => screen);

/** Does `act`, then waits until Orca has said something that `heard` accepts and has fallen quiet; returns what it said. */
async function hear(act, heard, what) {
  const mark = orca.mark();
  await act();
  await orca.waitForSpeech(mark, (lines) => heard(lines.map(words)), { what });
  await orca.settle();
  return orca.said(mark).map(words);
}

/** Gives the keyboard to an enabled element, as Tab would, waiting for it to appear. */
const focus = (role, name) => waitFor(() => screen.find(`const e = byRole(arguments[0], arguments[1]).find((x) => !x.disabled);
  if (!e) return false;
  e.focus();
  return document.activeElement === e;`, [role, name]), { what: `the ${role} "${name}"` });
const focusCard = (title) => waitFor(() => screen.find(`const b = byRole('button', undefined, byRole('listitem', arguments[0])[0])[0];
  if (!b) return false;
  b.focus();
  return document.activeElement === b;`, [title]), { what: `the card "${title}"` });

before(async () => {
  server = await startDevServer();
  useFakeBrowser();
  process.env.INKWARDEN_FAKE_BROWSER_HOLD = browserHold;
  orca = await startOrca();
  driver = await startDriver({ env: accessibleEnv() });
  screen = await Screen.start(driver);
  await screen.waitForText(texts.fa.signInBrowser, { what: 'the sign-in card' });
  await orca.focusWindow('Inkwarden');
});

after(async () => {
  await screen?.close().catch(() => {});
  driver?.stop();
  orca?.stop();
  await server?.stop();
});

const count = (said, text) => said.filter((line) => line.includes(text)).length;

/** From a card of the library through the reader and back, in the language `t`. */
async function readingJourney(t) {
  // The card: its Open button and the status line that describes it.
  let said = await hear(() => focusCard(title), (l) => l.includes(`${t.open} push button`), 'a card');
  assert.ok(said.includes(t.streamed), `the card's status: ${JSON.stringify(said)}`);

  // Opening: the page, its number and the document's title and counter.
  said = await hear(() => orca.press('Return'), (l) => l.includes(`landmark ${t.page(1)}`), 'the reader');
  assert.ok(said.includes(`${title} 1 / 12`), `the title and counter at opening: ${JSON.stringify(said)}`);

  // A turn by the page's key: the new page once, with the counter, and nothing of the toolbar.
  said = await hear(() => orca.press('Next'), (l) => l.includes('2 / 12'), 'page 2');
  assert.equal(count(said, t.page(2)), 1, JSON.stringify(said));
  assert.equal(count(said, '2 / 12'), 1, JSON.stringify(said));
  assert.equal(count(said, 'push button'), 0, JSON.stringify(said));

  // A turn by the Next button, which keeps the keyboard: the button and the new counter, once.
  await hear(() => focus('button', t.next), (l) => l.includes(`${t.next} push button`), 'the Next button');
  said = await hear(() => orca.press('Return'), (l) => l.includes('3 / 12'), 'page 3');
  assert.equal(count(said, `${t.next} push button`), 1, JSON.stringify(said));
  assert.equal(count(said, '3 / 12'), 1, JSON.stringify(said));

  // Close: back on the card's button.
  await hear(() => focus('button', t.close), (l) => l.includes(`${t.close} push button`), 'the Close button');
  said = await hear(() => orca.press('Return'), (l) => l.includes(`${t.open} push button`), 'the card after closing');
  assert.ok(said.includes(t.streamed), JSON.stringify(said));
}

test('Persian: sign-in, the library, the reader and back, as Orca says them', async () => {
  const t = texts.fa;
  let said = await hear(() => orca.press('Tab'), (l) => l.includes(`${t.signInBrowser} push button`), 'the sign-in button');

  // Sign in: the button pressed becomes the one that opens the browser again, and the waiting line is said.
  fs.writeFileSync(browserHold, '');
  said = await hear(() => orca.press('Return'), (l) => l.includes(t.waiting), 'the waiting line');
  assert.equal(count(said, `${t.openAgain} push button`), 1, JSON.stringify(said));
  await waitFor(() => fs.existsSync(browserLog) && fs.readFileSync(browserLog, 'utf8').includes('held'),
    { what: 'the browser to hold the link', timeout: 60000 });
  fs.rmSync(browserHold);
  await orca.press('Return');
  await screen.waitForText(t.library, { what: 'the library' });

  await readingJourney(t);
});

test('English: the library, the reader and back, as Orca says them', async () => {
  const t = texts.en;
  await screen.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
  await screen.waitForText(t.library, { what: 'the English library' });
  await readingJourney(t);
});
