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
//
// A text box's focus may go unsaid: WebKitGTK sends the caret's move into it
// before its focus, and Orca takes the object of the caret move for the focus
// without a word, so that the focus event that follows is no news to it. The
// page box is therefore never the one that says a page: a jump from it gives
// the keyboard to the page jumped to.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import { promisify } from 'node:util';
import { fakeBrowserHold as browserHold, fakeBrowserLog as browserLog } from './lib/desktop.mjs';
import { focusWindow, press, startDesktop, startOrca, words } from './lib/orca.mjs';
import { programPath } from './lib/program.mjs';
import { Screen } from './lib/screen.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

const run = promisify(execFile);
// Every document's page 11 is answered with bytes that are no picture.
const garbagePage = 11;

const texts = {
  fa: {
    signInBrowser: 'ورود در مرورگر', openAgain: 'باز کردن دوباره\u200cی مرورگر', waiting: 'منتظر ورود شما در مرورگر…',
    library: 'کتابخانه من', open: 'باز کردن', streamed: 'نمایش صفحه\u200cبه\u200cصفحه', page: (n) => `صفحه ${n}`,
    previous: 'قبلی', next: 'بعدی', close: 'بستن', keyHelp: 'میان\u200cبرهای صفحه\u200cکلید', closeKeyHelp: 'بستن میان\u200cبرها',
    keysTurn: 'صفحه\u200cی بعد یا قبل', keysHelp: 'نمایش این فهرست', goTo: 'رفتن به صفحه', tryAgain: 'تلاش دوباره',
    loading: (n) => `در حال بارگذاری صفحه\u200cی ${n}…`, notAnImage: 'پاسخ سرور برای این صفحه تصویر نیست',
    pageOf: (page, totalPages, total) =>
      `صفحه\u200cی ${page.toLocaleString('fa-IR')} از ${totalPages.toLocaleString('fa-IR')} · ${total.toLocaleString('fa-IR')} مورد`,
  },
  en: {
    signInBrowser: 'Sign in in your browser', openAgain: 'Open the browser again', waiting: 'Waiting for you to sign in in the browser…',
    library: 'My Library', open: 'Open', streamed: 'Streamed page by page', page: (n) => `Page ${n}`,
    previous: 'Previous', next: 'Next', close: 'Close', keyHelp: 'Keyboard shortcuts', closeKeyHelp: 'Close the shortcuts',
    keysTurn: 'Next or previous page', keysHelp: 'Show this list', goTo: 'Go to page', tryAgain: 'Try again',
    loading: (n) => `Loading page ${n}…`, notAnImage: 'The server sent a page that is not an image',
    pageOf: (page, totalPages, total) => `Page ${page} of ${totalPages} · ${total} total`,
  },
};
const title = 'Field Notes on Bookbinding';
const notStartedHere = 'That sign-in link was not started from this app';
const unreachable = 'could not reach the server';

let relay;
let desktop;
let orca;
let attached;
let screen;
let library;

// The program on the accessibility bus of a desktop with Orca listening, the server behind a relay.
const suite = e2eSuite({
  server: ['--garbage-page', String(garbagePage)], relay: true, browser: { hold: true }, accessible: true, at: 'sign-in',
  beforeProgram: async (started) => {
    library = await started.server.library(await started.server.login(), 1);
    desktop = await startDesktop();
    started.defer(() => desktop.stop());
    orca = await startOrca(desktop);
    started.defer(() => orca?.stop());
  },
  ready: async (started) => {
    ({ relay, screen } = started);
    await focusWindow('Inkwarden');
  },
});
const { test } = suite;

/** Does `act`, then waits until Orca has said something that `heard` accepts and has fallen quiet; returns what it said. */
async function hear(act, heard, what) {
  const mark = orca.mark();
  await act();
  await orca.waitForSpeech(mark, (lines) => heard(lines.map(words)), { what });
  await orca.settle();
  const said = orca.said(mark).map(words);
  if (process.env.INKWARDEN_ORCA_TRACE) console.log(`${what}: ${JSON.stringify(said)}`);
  return said;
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

const count = (said, text) => said.filter((line) => line.includes(text)).length;
const has = (said, text) => count(said, text) > 0;
/** The pages that what was said names, each once, in order. */
const pagesNamed = (said, t) => [...new Set([...said.join(' ').matchAll(new RegExp(t.page('(\\d+)'), 'g'))].map((m) => Number(m[1])))];

/** The library's cards, its pages and an error with its Try again, in the language `t`. */
async function libraryJourney(t) {
  // A card: its Open button, described by the card's title and status, each said once.
  let said = await hear(() => focusCard(title), (l) => has(l, `${t.open} push button`) && has(l, t.streamed), 'a card');
  assert.equal(count(said, title), 1, `the card's title: ${JSON.stringify(said)}`);
  assert.equal(count(said, t.streamed), 1, `the card's status: ${JSON.stringify(said)}`);

  // The pagination: its Next button, described by the line.
  const line = (page) => t.pageOf(page, library.meta.totalPages, library.meta.total);
  said = await hear(() => focus('button', t.next), (l) => has(l, `${t.next} push button`) && has(l, line(1)), 'the pagination');
  assert.equal(count(said, line(1)), 1, JSON.stringify(said));

  // The server away: the error and its Try again, which has the keyboard.
  await relay.close();
  try {
    said = await hear(() => orca.press('Return'), (l) => has(l, `${t.tryAgain} push button`) && has(l, unreachable), 'the library error');
    assert.equal(count(said, unreachable), 1, JSON.stringify(said));
  } finally {
    await relay.open();
  }
  // Try again brings page 2: the pagination has the keyboard back (on Previous, Next being disabled there), with the new line.
  said = await hear(() => orca.press('Return'), (l) => has(l, `${t.previous} push button`) && has(l, line(2)), 'page 2 of the library');
  assert.equal(count(said, line(2)), 1, JSON.stringify(said));
  assert.ok(!has(said, unreachable), JSON.stringify(said));

  // Back to page 1 for the reading journey. (Its news is the line again, heard above; Orca's hold on this
  // focus move is loose: now and then the button it is told of is already gone from its tree when it asks.)
  await orca.press('Return');
  await waitFor(async () => (await screen.buttons()).some((b) => b.label === t.previous && b.disabled), { what: 'page 1 of the library' });
  await orca.settle();
}

/** Moves the real pointer over the middle of the page and presses its buttons there (xdotool's: 1 the left, 4 the wheel up). */
async function pointAtPage(...buttons) {
  const [at, rect] = [await screen.execute(`const r = document.querySelector('img[alt]').closest('[tabindex]').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`), await screen.session.send('GET', '/window/rect')];
  await run('xdotool', ['mousemove', String(rect.x + at.x), String(rect.y + at.y), ...buttons.flatMap((b) => ['click', String(b)])]);
}

/** Two notches of the real mouse wheel up over the middle of the page, as a hand turning it sends them. */
const wheelUp = () => pointAtPage(4, 4);

/** From a card of the library through the reader and back, in the language `t`. */
async function readingJourney(t) {
  await hear(() => focusCard(title), (l) => has(l, `${t.open} push button`) && has(l, t.streamed), 'a card');

  // Opening: the page, its number and the document's title and counter.
  let said = await hear(() => orca.press('Return'), (l) => has(l, `landmark ${t.page(1)}`), 'the reader');
  assert.ok(said.some((s) => s.startsWith(`${title} 1 / 12`)), `the title and counter at opening: ${JSON.stringify(said)}`);

  // A turn by the page's key: the new page once, with the counter, and nothing of the toolbar.
  said = await hear(() => orca.press('Next'), (l) => has(l, '2 / 12'), 'page 2');
  assert.equal(count(said, t.page(2)), 1, JSON.stringify(said));
  assert.equal(count(said, '2 / 12'), 1, JSON.stringify(said));
  assert.equal(count(said, 'push button'), 0, JSON.stringify(said));

  // A turn by the Next button, which keeps the keyboard: the button and the new counter, once.
  await hear(() => focus('button', t.next), (l) => has(l, `${t.next} push button`), 'the Next button');
  said = await hear(() => orca.press('Return'), (l) => has(l, '3 / 12'), 'page 3');
  assert.equal(count(said, `${t.next} push button`), 1, JSON.stringify(said));
  assert.equal(count(said, '3 / 12'), 1, JSON.stringify(said));

  // A click into the page while the Next button has the keyboard: the page shown is said, and no other.
  said = await hear(() => pointAtPage(1), (l) => has(l, t.page(3)), 'a click into page 3');
  assert.deepEqual(pagesNamed(said, t), [3], JSON.stringify(said));
  // Then a turn by the page's key: the new page once, with the counter.
  said = await hear(() => orca.press('Next'), (l) => has(l, '4 / 12'), 'page 4 after the click');
  assert.equal(count(said, t.page(4)), 1, JSON.stringify(said));
  assert.equal(count(said, '4 / 12'), 1, JSON.stringify(said));

  // A turn by the wheel (the page has the keyboard), pushed up past the top of page 4: page 3, once.
  said = await hear(() => wheelUp(), (l) => has(l, '3 / 12'), 'page 3 by the wheel');
  assert.equal(count(said, t.page(3)), 1, JSON.stringify(said));
  assert.equal(count(said, '3 / 12'), 1, JSON.stringify(said));

  // A jump by the page box while the server holds its answers: the page jumped to has the keyboard, said with
  // its loading line, once. (The box's own focus may go unsaid: see above.)
  const typeIntoBox = async (page) => {
    await focus('textbox', t.goTo);
    await orca.settle();
    await orca.press('ctrl+a', ...String(page).split(''), 'Return');
  };
  relay.pause();
  try {
    said = await hear(() => typeIntoBox(9), (l) => has(l, '9 / 12') && has(l, t.loading(9)), 'page 9 loading');
    assert.equal(count(said, t.page(9)), 1, JSON.stringify(said));
    assert.equal(count(said, '9 / 12'), 1, JSON.stringify(said));
    assert.equal(count(said, t.loading(9)), 1, JSON.stringify(said));
  } finally {
    relay.resume();
  }
  await screen.waitForPage(t.page(9));

  // A page that is no image: the error line, said with its Try again, which has the keyboard.
  said = await hear(() => typeIntoBox(garbagePage), (l) => has(l, `${t.tryAgain} push button`), 'the error line');
  assert.equal(count(said, t.notAnImage), 1, JSON.stringify(said));
  // A turn away from it: the page has the keyboard again.
  said = await hear(() => orca.press('Prior'), (l) => has(l, '10 / 12'), 'page 10');
  assert.equal(count(said, t.page(10)), 1, JSON.stringify(said));

  // The key list: its title and rows.
  said = await hear(() => orca.press('F1'), (l) => has(l, `${t.closeKeyHelp} push button`) && has(l, t.keysHelp), 'the key list');
  assert.equal(count(said, `${t.keyHelp} dialog`), 1, JSON.stringify(said));
  // Each row its keys and what they do, a full stop between rows.
  const rows = new RegExp(`PageDown PageUp . . ${t.keysTurn} ?\\. ?↓ ↑ Space`);
  assert.ok(said.some((l) => rows.test(l)), JSON.stringify(said));
  await hear(() => orca.press('Escape'), (l) => has(l, t.page(10)), 'the key list closed');

  // Close: back on the card's button.
  await hear(() => focus('button', t.close), (l) => has(l, `${t.close} push button`), 'the Close button');
  said = await hear(() => orca.press('Return'), (l) => has(l, `${t.open} push button`), 'the card after closing');
  assert.ok(has(said, t.streamed), JSON.stringify(said));
}

test('Persian: sign-in, the library, the reader and back, as Orca says them', async () => {
  const t = texts.fa;
  await hear(() => orca.press('Tab'), (l) => has(l, `${t.signInBrowser} push button`), 'the sign-in button');

  // Sign in: the button pressed becomes the one that opens the browser again, and the waiting line is said.
  fs.writeFileSync(browserHold, '');
  let said = await hear(() => orca.press('Return'), (l) => has(l, t.waiting), 'the waiting line');
  assert.equal(count(said, `${t.openAgain} push button`), 1, JSON.stringify(said));
  const held = await waitFor(() => fs.existsSync(browserLog) && fs.readFileSync(browserLog, 'utf8').match(/location (inkwarden:\/\/auth\?\S+)/)?.[1],
    { what: 'the browser to hold the link', timeout: 60000 });

  // A link with another state fails the sign-in: the button to start again, with the failure, once.
  const { searchParams } = new URL(held);
  const state = searchParams.get('state');
  const wrong = `inkwarden://auth?token=${searchParams.get('token')}&state=${state[0] === 'A' ? 'B' : 'A'}${state.slice(1)}`;
  said = await hear(() => run(programPath, [wrong]), (l) => has(l, `${t.signInBrowser} push button`) && has(l, notStartedHere), 'the failed sign-in');
  assert.equal(count(said, notStartedHere), 1, JSON.stringify(said));

  fs.rmSync(browserHold);
  await orca.press('Return');
  await screen.waitForText(t.library, { what: 'the library' });

  await libraryJourney(t);
  await readingJourney(t);
});

test('English: the library, the reader and back, as Orca says them', async () => {
  const t = texts.en;
  await screen.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
  await screen.waitForText(t.library, { what: 'the English library' });
  await libraryJourney(t);
  await readingJourney(t);
});

test('English: Orca started while the program is open finds the reader where it was, and hears the turns and the library', async () => {
  const t = texts.en;
  // The program so far started with Orca listening. This one starts with nobody listening, as on a desktop
  // where the user turns the screen reader on later, in the middle of a document. It is the test's own child,
  // so that a session can be attached to its page again once the page's web process has been replaced.
  await suite.stopProgram();
  screen = null;
  await orca.stop();
  await waitFor(async () => (await desktop.registeredEvents()).length === 0, { what: "Orca's listeners to leave the registry" });
  attached = await suite.attach();
  screen = suite.screen = new Screen(attached.session);
  await screen.waitForText(t.library, { what: 'the library' });
  await screen.openCard(title);
  await screen.waitForPage(t.page(1));
  await screen.goToPage(3);
  await screen.waitForPage(t.page(3));
  await focusWindow('Inkwarden');

  orca = await startOrca(desktop);
  // The sandboxed web process cannot learn of a listener that comes after it: the program replaces it, and
  // the interface starts again in the new one, at the document and page it showed. The driver ends the
  // session of a page whose web process ended; a page kept on is read on, and what Orca says of it decides.
  const replaced = await waitFor(() => screen.execute('return false').catch(() => true),
    { what: 'the interface to start again', timeout: 30000 }).catch(() => false);
  if (replaced) screen = suite.screen = new Screen(await attached.attach());
  await screen.waitForPage(t.page(3));
  assert.equal(await screen.pageCounter(), '3 / 12', 'the reader where it was');
  await orca.settle();

  let said = await hear(() => press('Next'), (l) => has(l, '4 / 12'), 'page 4');
  assert.equal(count(said, t.page(4)), 1, JSON.stringify(said));
  assert.equal(count(said, '4 / 12'), 1, JSON.stringify(said));
  said = await hear(() => press('Next'), (l) => has(l, '5 / 12'), 'page 5');
  assert.equal(count(said, t.page(5)), 1, JSON.stringify(said));
  // Closed, the library's card of the document has the keyboard, and is said.
  await hear(() => screen.press(t.close), (l) => has(l, `${t.open} push button`), 'the card after closing');
});
