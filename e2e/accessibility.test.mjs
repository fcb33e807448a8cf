// WCAG 2.2 A and AA, checked by axe-core inside the real program's page on
// every screen and in every state a user meets, in Persian and in English,
// with every control at least 24 × 24 CSS pixels (e2e/lib/targets.mjs):
// the not-configured screen, the sign-in card (idle, waiting for the browser,
// failed), the library (items of every status, pagination, an error, empty),
// the open-failure view and the reader (page shown, dark page, key list,
// loading line, error line).
// The demo server sits behind a relay that can refuse, stall or point at an
// empty server instead.
import assert from 'node:assert/strict';
import path from 'node:path';
import { axeViolations } from './lib/axe.mjs';
import { SMALLEST_TARGET, smallTargets } from './lib/targets.mjs';
import { signInHeldThenRefused } from './lib/desktop.mjs';
import { startDevServer } from './lib/devserver.mjs';
import { buildDir, instancesOf, serverPort } from './lib/program.mjs';
import { startRelay } from './lib/proxy.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { tempDir } from './lib/temp-dir.mjs';
import { freePort, Session, waitFor } from './lib/webdriver.mjs';

let emptyServer;
let relay;
let driver;
let screen;

// The driver alone at first: the first test runs a build without a server under it.
const suite = e2eSuite({
  servers: async () => ({ empty: await startDevServer(['--docs', tempDir('inkwarden-no-docs-')], { port: await freePort() }) }),
  relay: true, browser: { hold: true }, program: 'driver',
  ready: (started) => {
    ({ relay, driver } = started);
    emptyServer = started.servers.empty;
  },
});
const { test } = suite;

const texts = {
  fa: {
    notConfigured: 'تنظیم نشده', signIn: 'ورود در مرورگر', waiting: 'منتظر ورود شما در مرورگر…', library: 'کتابخانه من',
    signOut: 'خروج', previous: 'قبلی', next: 'بعدی', back: 'بازگشت', tryAgain: 'تلاش دوباره', close: 'بستن',
    noDocs: 'هنوز سندی با شما به اشتراک گذاشته نشده است.', page: (n) => `صفحه ${n}`,
    loadingPage: (n) => `در حال بارگذاری صفحه\u200cی ${n}…`, darkPage: 'صفحه\u200cی تیره',
    keyHelp: 'میان\u200cبرهای صفحه\u200cکلید', closeKeyHelp: 'بستن میان\u200cبرها',
  },
  en: {
    notConfigured: 'Not configured', signIn: 'Sign in in your browser', waiting: 'Waiting for you to sign in in the browser…',
    library: 'My Library', signOut: 'Sign out', previous: 'Previous', next: 'Next', back: 'Back', tryAgain: 'Try again',
    close: 'Close', noDocs: 'No documents have been shared with you yet.', page: (n) => `Page ${n}`,
    loadingPage: (n) => `Loading page ${n}…`, darkPage: 'Dark page',
    keyHelp: 'Keyboard shortcuts', closeKeyHelp: 'Close the shortcuts',
  },
};

// Every state checked, with what axe found there.
const findings = [];

async function check(session, lang, state) {
  const violations = await axeViolations(session);
  // Every control at least 24 × 24, with no allowance for spacing (axe allows small ones that are far apart).
  const small = await smallTargets(session);
  if (small.length > 0) violations.push({ rule: `controls under ${SMALLEST_TARGET} × ${SMALLEST_TARGET} px`, nodes: small });
  findings.push({ lang, state, violations });
  if (violations.length > 0) console.log(`# ${lang} ${state}: ${JSON.stringify(violations)}`);
}

const noViolations = (lang) => assert.deepEqual(
  findings.filter((f) => f.lang === lang && f.violations.length > 0), [], `WCAG violations in ${lang}`);

// Reloads the page in that language; a mark left on the old page tells the two apart.
async function useLanguage(session, lang) {
  await session.execute(`window.__old = true; localStorage.setItem('lang', arguments[0]); location.reload();`, [lang]);
  await waitFor(() => session.execute('return !window.__old && document.documentElement.lang === arguments[0]', [lang]),
    { what: `the interface in ${lang}` });
}

// Closes the relay for the length of `body`: the server cannot be reached.
async function withServerAway(body) {
  await relay.close();
  try {
    await body();
  } finally {
    await relay.open();
  }
}

// First, while no other instance runs: a later launch would hand over to it.
test('the not-configured screen', async () => {
  const binary = path.join(buildDir, 'bin', 'inkwarden-test-noserver');
  const session = await Session.create(driver.url, { binary, args: ['--automation'] });
  try {
    for (const lang of ['fa', 'en']) {
      await useLanguage(session, lang);
      await waitFor(() => session.execute(`return document.body.innerText.includes(arguments[0])`, [texts[lang].notConfigured]),
        { what: `the ${lang} not-configured screen` });
      await check(session, lang, 'not configured');
    }
  } finally {
    await session.delete();
    await waitFor(() => instancesOf(binary).length === 0, { what: 'the program without a server to end', timeout: 20000 });
  }
  noViolations('fa');
  noViolations('en');
});

for (const lang of ['fa', 'en']) {
  const t = texts[lang];

  test(`every screen and state in ${lang === 'fa' ? 'Persian' : 'English'}`, async () => {
    screen ??= await suite.startScreen();
    await useLanguage(screen.session, lang);
    const axe = (state) => check(screen.session, lang, state);

    // Sign-in card: idle, waiting for the browser, and after a failed sign-in.
    await screen.waitForText(t.signIn, { what: 'the sign-in card' });
    await axe('sign-in card');
    await signInHeldThenRefused(screen, t, (state) =>
      axe(state === 'waiting' ? 'sign-in card, waiting for the browser' : 'sign-in card, sign-in failed'));

    // Library: page 1 holds items of every status, and there are two pages.
    await screen.press(t.signIn);
    await screen.waitForText(t.library, { what: 'the library' });
    const cards = await waitFor(async () => {
      const shown = await screen.cards();
      return shown.length > 3 && shown;
    }, { what: 'the library cards' });
    assert.deepEqual([...new Set(cards.map((c) => c.open.disabled))].sort(), [false, true], 'items that open and items that do not');
    assert.equal(new Set(cards.map((c) => c.status)).size, 3, 'all three status lines');
    await axe('library, page 1');
    await screen.press(t.next);
    await waitFor(async () => (await screen.buttons()).some((b) => b.label === t.next && b.disabled), { what: 'page 2' });
    await axe('library, page 2');

    await withServerAway(async () => {
      await screen.press(t.previous);
      await waitFor(async () => (await screen.alerts()).length === 1, { what: 'the library error' });
      await axe('library, failed to load');
    });
    await screen.press(t.next);
    await waitFor(async () => (await screen.alerts()).length === 0, { what: 'the library again' });
    await screen.press(t.previous);
    await waitFor(async () => (await screen.cards()).some((c) => c.title === 'Welcome to Inkwarden'), { what: 'page 1 again' });

    // Open-failure view.
    await withServerAway(async () => {
      await screen.openCard('Welcome to Inkwarden');
      await waitFor(async () => (await screen.buttons()).some((b) => b.label === t.back), { what: 'the open failure' });
      await axe('open failed');
    });
    await screen.press(t.back);

    // Reader: a page shown, a page on its way, a page that failed.
    await screen.openCard('Field Notes on Bookbinding');
    await screen.waitForPage(t.page(1));
    await axe('reader, page shown');
    await screen.press(t.darkPage);
    await waitFor(() => screen.execute(`return document.querySelector('[aria-pressed="true"]') !== null`), { what: 'the dark page' });
    await axe('reader, dark page');
    await screen.press(t.darkPage);
    await screen.press(t.keyHelp);
    await waitFor(() => screen.execute(`return document.querySelector('dialog')?.open ?? false`), { what: 'the key list' });
    await axe('reader, key list');
    await screen.press(t.closeKeyHelp);
    await waitFor(() => screen.execute(`return document.querySelector('dialog') === null`), { what: 'the key list closed' });
    relay.pause();
    try {
      await screen.goToPage(9);
      await screen.waitForText(t.loadingPage(9), { what: 'the loading line' });
      await axe('reader, page loading');
    } finally {
      relay.resume();
    }
    await screen.waitForPage(t.page(9));
    await withServerAway(async () => {
      await screen.goToPage(3);
      // A neighbour of page 9 still on its way may fail first, with an error line of its own, before the jump.
      await waitFor(async () => (await screen.pageCounter()) === '3 / 12'
        && (await screen.buttons()).some((b) => b.label === t.tryAgain), { what: 'the reader error line of page 3' });
      await axe('reader, page failed');
    });
    await screen.press(t.tryAgain);
    await screen.waitForPage(t.page(3));
    await screen.press(t.close);
    await screen.waitForText(t.library, { what: 'the library after closing' });

    // Empty library: the same user on a server that shares nothing.
    await screen.press(t.signOut);
    await screen.waitForText(t.signIn, { what: 'the sign-in card after signing out' });
    await relay.close();
    const emptyRelay = await startRelay(serverPort, Number(new URL(emptyServer.url).port));
    try {
      await screen.press(t.signIn);
      await screen.waitForText(t.noDocs, { what: 'the empty library' });
      await axe('library, empty');
      await screen.press(t.signOut);
      await screen.waitForText(t.signIn, { what: 'the sign-in card' });
    } finally {
      await emptyRelay.close();
      await relay.open();
    }

    assert.deepEqual(findings.filter((f) => f.lang === lang && f.state !== 'not configured').map((f) => f.state), [
      'sign-in card', 'sign-in card, waiting for the browser', 'sign-in card, sign-in failed', 'library, page 1',
      'library, page 2', 'library, failed to load', 'open failed', 'reader, page shown', 'reader, dark page', 'reader, key list', 'reader, page loading',
      'reader, page failed', 'library, empty',
    ], 'every state was checked');
    noViolations(lang);
  });
}
