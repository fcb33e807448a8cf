// Journeys of a signed-in reader against the demo server, which sits behind a
// relay so that it can go away and come back with its state: the library's
// other states and its pages, every zoom level on one page, and reading on
// through a lost connection; and a page whose answer is no image (the demo
// server's --garbage-page), beside a table of such answers decoded by the
// engine itself, which the interface tests' fake decoding follows.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let server;
let relay;
let screen;
let token;
// Every document's page 11 is answered with bytes that begin as a WebP file and are no picture.
const garbagePage = 11;

// The program reaches the server through a relay, which can drop it and bring it back.
const { test } = e2eSuite({
  server: ['--garbage-page', String(garbagePage)], relay: true, at: 'library',
  beforeProgram: async (started) => {
    token = await started.server.login();
  },
  ready: (started) => ({ server, relay, screen } = started),
});

// The Persian pagination line: numbers in Persian digits.
const pageOf = (page, totalPages, total) =>
  `صفحه\u200cی ${page.toLocaleString('fa-IR')} از ${totalPages.toLocaleString('fa-IR')} · ${total.toLocaleString('fa-IR')} مورد`;

const cardsShown = (titles) => waitFor(async () => {
  const cards = await screen.cards();
  return JSON.stringify(cards.map((c) => c.title)) === JSON.stringify(titles) && cards;
}, { what: `the cards ${titles.join(', ')}` });

test('the library shows expired and file items as such, and pages forward and back', async () => {
  const [first, second] = [await server.library(token, 1), await server.library(token, 2)];
  assert.equal(first.meta.totalPages, 2, 'the demo library fills two pages');
  const titles = (listing) => listing.items.map((item) => item.title);

  const cards = await cardsShown(titles(first));
  const card = (title) => cards.find((c) => c.title === title);
  const statuses = [
    ['Annual Report 2023', 'دسترسی به پایان رسیده است', true],
    ['Offline Handbook', 'نیازمند نمایشگر فایل است که هنوز در دسترس نیست', true],
    ['Welcome to Inkwarden', 'نمایش صفحه\u200cبه\u200cصفحه', false],
  ];
  for (const [title, status, disabled] of statuses) {
    assert.deepEqual(card(title), { title, status, open: { label: 'باز کردن', disabled } }, title);
  }
  await screen.screenshot('journey-library-states');

  const pagination = async () => (await screen.buttons()).filter((b) => b.label === 'قبلی' || b.label === 'بعدی');
  assert.ok((await screen.text()).includes(pageOf(1, 2, first.meta.total)));
  assert.deepEqual(await pagination(), [{ label: 'قبلی', disabled: true }, { label: 'بعدی', disabled: false }]);

  await screen.press('بعدی');
  await cardsShown(titles(second));
  await screen.waitForText(pageOf(2, 2, second.meta.total));
  assert.deepEqual(await pagination(), [{ label: 'قبلی', disabled: false }, { label: 'بعدی', disabled: true }]);
  await screen.screenshot('journey-library-page-2');

  await screen.press('قبلی');
  await cardsShown(titles(first));
  await screen.waitForText(pageOf(1, 2, first.meta.total));
  assert.deepEqual(await pagination(), [{ label: 'قبلی', disabled: true }, { label: 'بعدی', disabled: false }]);
});

test('each zoom level shows the same page at its size', async () => {
  await screen.openCard('Field Notes on Bookbinding');
  await screen.waitForPage('صفحه 1');
  await screen.press('بعدی');
  await screen.press('بعدی');
  await screen.waitForPage('صفحه 3');

  // The demo pages are A4, rendered at 96 dots per inch times the zoom level.
  const pixels = (points, level) => Math.ceil((points * 96 / 72) * level - 1e-6);
  for (const [label, level] of [['150%', 1.5], ['200%', 2], ['300%', 3], ['100%', 1]]) {
    await screen.chooseZoom(label);
    const page = await waitFor(async () => {
      const shown = await screen.page();
      return shown?.naturalWidth === pixels(595.28, level) && shown;
    }, { what: `page 3 at ${label}`, timeout: 30000 });
    assert.deepEqual(page, {
      alt: 'صفحه 3',
      naturalWidth: pixels(595.28, level), naturalHeight: pixels(841.89, level),
      width: pixels(595.28, level), height: pixels(841.89, level),
    }, label);
    assert.equal(await screen.pageCounter(), '3 / 12', label);
    assert.deepEqual(await screen.alerts(), [], label);
    if (label === '200%') await screen.screenshot('journey-zoom-200');
  }
});

test('reading on while the server is away shows the unreachable text, and Try again shows the page once it is back', async () => {
  await relay.close();
  try {
    await screen.goToPage(9);
    // A neighbour of page 3 still on its way when the server went away may fail first, before the jump.
    await waitFor(async () => (await screen.pageCounter()) === '9 / 12'
      && (await screen.alerts()).some((a) => a.includes('could not reach the server')),
    { what: 'page 9 and the unreachable text' });
    assert.equal(await screen.page(), null, 'no image while page 9 could not be fetched');
    await screen.screenshot('journey-server-away');
  } finally {
    await relay.open();
  }
  await screen.press('تلاش دوباره');
  await screen.waitForPage('صفحه 9');
  assert.deepEqual(await screen.alerts(), []);
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
});

test('the engine decodes the page answers of the interface tests as their table says', async () => {
  const { samples } = JSON.parse(fs.readFileSync(new URL('../ui/src/test/pageAnswers.json', import.meta.url), 'utf8'));
  const decoded = await screen.session.executeAsync(`const [samples, done] = arguments;
    Promise.all(samples.map(async ({ base64 }) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const image = new Image();
      image.src = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
      return image.decode().then(() => image.naturalWidth > 0, () => false);
    })).then(done);`, [samples]);
  assert.deepEqual(samples.map((s, i) => [s.what, decoded[i]]), samples.map((s) => [s.what, s.decodes]));
});

test('a page answered with bytes that are no image shows the error line with Try again, never an empty page', async () => {
  await screen.openCard('Field Notes on Bookbinding');
  await screen.waitForPage('صفحه 1');
  await screen.goToPage(garbagePage);
  const notAnImage = () => waitFor(async () => {
    const alerts = await screen.alerts();
    return alerts.length === 1 && alerts[0].includes('تلاش دوباره') && alerts[0];
  }, { what: 'the error line for the page that is no image' });
  const shown = await notAnImage();
  assert.match(shown, /پاسخ سرور برای این صفحه تصویر نیست\.|WebP|image/, shown);
  assert.equal(await screen.pageCounter(), `${garbagePage} / 12`);
  assert.equal(await screen.execute(`return document.querySelector('img[alt]')`), null, 'no image element for it');
  await screen.screenshot('journey-page-not-an-image');

  // Try again asks the server once more (the core kept nothing of the answer), and meets the same answer.
  const before = server.requests.length;
  await screen.press('تلاش دوباره');
  await waitFor(() => pageRequests(before, garbagePage) > 0, { what: `Try again to ask the server for page ${garbagePage}` });
  await notAnImage();
  assert.equal(pageRequests(before, garbagePage), 1, 'requests that reached the server for the page after Try again');
  await screen.goToPage(garbagePage - 1);
  await screen.waitForPage(`صفحه ${garbagePage - 1}`);
  assert.deepEqual(await screen.alerts(), []);
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
});

const pageRequests = (from, page) => server.requests.slice(from).filter((r) => r.path.endsWith(`/pages/${page}`)).length;
