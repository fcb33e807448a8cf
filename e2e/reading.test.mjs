// A user's first session against the demo server: sign in through the
// browser, see the library, open the long document, read, jump, zoom, switch
// language and sign out. Screenshots of each screen go to e2e/output/.
import assert from 'node:assert/strict';
import { screenshot } from './lib/screenshot.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let server;
let session;

const { test } = e2eSuite({ ready: (started) => { ({ server } = started); session = started.screen.session; } });

const shoot = (name) => screenshot(session, name);

const bodyText = () => session.execute('return document.body.innerText');
const waitForText = (text, what = text) =>
  waitFor(async () => (await bodyText()).includes(text), { what, timeout: 30000 });

// Clicks from inside the page: the driver's synthesized pointer clicks wait
// on window focus, which a bare X server without a window manager never gives.
async function click(xpath) {
  await waitFor(() => session.execute(`const el = document.evaluate(arguments[0], document, null,
      XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    if (!el || el.disabled) return false;
    el.click();
    return true;`, [xpath]), { what: xpath });
}

async function pressKey(key) {
  const codes = { ArrowLeft: '\uE012', ArrowRight: '\uE014', PageDown: '\uE00F', PageUp: '\uE00E', Enter: '\uE007' };
  await session.send('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: codes[key] }, { type: 'keyUp', value: codes[key] }] }],
  });
  await session.send('DELETE', '/actions');
}

// Opens the long document from the library, once its items are listed.
const openLongDocument = () => waitFor(() => session.execute(`const cards = [...document.querySelectorAll('h2, h3')];
    const long = cards.findIndex((t) => /long|طولانی|400|Atlas|handbook/i.test(t.innerText));
    if (long < 0) return false;
    cards[long].closest('article, li, div').querySelector('button').click();
    return true;`), { what: 'the long document in the library', timeout: 30000 });

const shownPage = () => session.execute(`const img = document.querySelector('main img, img[alt]');
  return img && img.complete && img.naturalWidth > 0 ? img.alt : null;`);

test('signing in through the browser shows the library', async () => {
  await waitForText('ورود در مرورگر', 'the sign-in screen');
  await shoot('fa-sign-in');
  await click("//button[normalize-space()='ورود در مرورگر']");
  await waitForText('کتابخانه من', 'the library after the browser sign-in');
  await waitForText('demo@inkwarden.test');
  await waitFor(async () => (await session.execute('return document.querySelectorAll("button").length')) > 3, { what: 'library cards' });
  await shoot('fa-library');
  // The smallest window the program allows still lays the library out.
  await session.setWindowRect(720, 520);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await session.execute('return document.documentElement.scrollWidth <= window.innerWidth'), true);
  await shoot('fa-library-720x520');
  await session.setWindowRect(1100, 800);
});

test('the long document opens and is read page by page, by keyboard, by jump and at another zoom', async () => {
  await openLongDocument();
  assert.equal(await waitFor(shownPage, { what: 'page 1', timeout: 30000 }), 'صفحه 1');
  await shoot('fa-reader');

  // Persian reads right to left: ArrowLeft is the next page.
  await pressKey('ArrowLeft');
  assert.equal(await waitFor(async () => (await shownPage()) === 'صفحه 2' && 'ok', { what: 'page 2' }), 'ok');
  await pressKey('ArrowRight');
  await waitFor(async () => (await shownPage()) === 'صفحه 1', { what: 'back to page 1' });

  // Jump far through the page box.
  await session.execute(`const box = document.querySelector('input'); box.focus(); box.select();`);
  await session.send('POST', `/element/${Object.values(await session.send('POST', '/element', { using: 'css selector', value: 'input' }))[0]}/value`, { text: '250\uE007' });
  await waitFor(async () => (await shownPage()) === 'صفحه 250', { what: 'page 250', timeout: 30000 });
  await pressKey('ArrowLeft');
  await waitFor(async () => (await shownPage()) === 'صفحه 251', { what: 'page 251' });

  // Zoom to 200%: the page comes back larger.
  const before = await session.execute(`return document.querySelector('img[alt]').naturalWidth`);
  await session.execute(`const select = document.querySelector('select');
    select.value = select.options[2].value; select.dispatchEvent(new Event('change', { bubbles: true }));`);
  await waitFor(async () => (await session.execute(`const img = document.querySelector('img[alt]');
    return img && img.complete && img.naturalWidth`)) > before * 1.5, { what: 'the zoomed page', timeout: 30000 });
  assert.equal(await session.execute('return document.body.innerText.includes("far from the current one")'), false);
  await shoot('fa-reader-zoomed');

  await click("//button[normalize-space()='بستن']");
  await waitForText('کتابخانه من', 'the library after closing');
});

test('a long reading against the strict server: 30 pages on, 30 back, a jump and a zoom change, nothing refused', async () => {
  const readsBefore = server.requests.length;
  // The library lists its items afresh after the last reading closed.
  await openLongDocument();
  await waitFor(async () => (await shownPage()) === 'صفحه 1', { what: 'page 1', timeout: 30000 });
  const turnTo = async (key, page) => {
    await pressKey(key);
    await waitFor(async () => (await shownPage()) === `صفحه ${page}`, { what: `page ${page}`, timeout: 30000 });
  };
  for (let page = 2; page <= 31; page++) await turnTo('ArrowLeft', page);
  await session.execute(`const box = document.querySelector('input'); box.value = '120';
    box.dispatchEvent(new Event('input', { bubbles: true }));
    box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
  await waitFor(async () => (await shownPage()) === 'صفحه 120', { what: 'page 120', timeout: 30000 });
  await session.execute(`const select = document.querySelector('select');
    select.value = select.options[1].value; select.dispatchEvent(new Event('change', { bubbles: true }));`);
  for (let page = 119; page >= 89; page--) await turnTo('PageUp', page);
  // Let the neighbours of the last page arrive before counting.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const reading = server.requests.slice(readsBefore).filter((r) => /\/api\/pdf\//.test(r.path));
  // With a window of 2 the server must be moved at least once every five pages of each 30-page run, and a
  // turn never costs more than one seek.
  const seeks = reading.filter((r) => r.path.endsWith('/seek')).length;
  assert.ok(seeks >= 12, `the server was moved along with the reader (${seeks} seeks)`);
  assert.ok(seeks <= 62, `at most one seek per turn (${seeks} seeks)`);
  assert.deepEqual(server.readingRefusals(), []);
  assert.equal(await session.execute('return document.querySelector("[role=alert]") === null'), true);

  // At 150% the page is taller than the window: scrolled down, the next page still shows from its top.
  await session.execute(`const area = document.querySelector('img[alt]').closest('[tabindex]'); area.scrollTop = 400;`);
  assert.ok(await session.execute(`return document.querySelector('img[alt]').closest('[tabindex]').scrollTop`) > 0);
  await turnTo('ArrowLeft', 90);
  assert.equal(await session.execute(`return document.querySelector('img[alt]').closest('[tabindex]').scrollTop`), 0);
  await click("//button[normalize-space()='بستن']");
  await waitForText('کتابخانه من', 'the library after closing');
});

test('in English the interface is left to right and the same document reads with ArrowRight', async () => {
  await session.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
  await waitForText('My Library', 'the English library');
  assert.equal(await session.execute('return document.documentElement.dir'), 'ltr');
  await shoot('en-library');
  await session.execute(`const cards = [...document.querySelectorAll('button')].filter((b) => b.innerText === 'Open' && !b.disabled);
    cards[0].click();`);
  await waitFor(async () => (await shownPage()) === 'Page 1', { what: 'English page 1', timeout: 30000 });
  await pressKey('ArrowRight');
  await waitFor(async () => (await shownPage()) === 'Page 2', { what: 'English page 2' });
  await shoot('en-reader');
  await click("//button[normalize-space()='Close']");
  await waitForText('My Library');
});

test('signing out returns to the sign-in screen and forgets the token', async () => {
  await click("//button[normalize-space()='Sign out']");
  await waitForText('Sign in in your browser', 'the sign-in screen');
  await shoot('en-sign-in');
  assert.deepEqual(await session.callCommand('me'), { ok: true, value: null });
});
