// The library and the reader laid out in the real engine for a server whose
// values sit at their extremes (the demo server's --extreme-library): a title
// of 100000 letters without a break, a description longer still, and counts of
// 4294967295 documents and pages. Nothing may widen the window's content, a
// card stays a few lines tall, and the pagination pages on.
import assert from 'node:assert/strict';
import { after, before, test as nodeTest } from 'node:test';
import { useFakeBrowser } from './lib/desktop.mjs';
import { startDevServer } from './lib/devserver.mjs';
import { Screen, screenshotOnFailure } from './lib/screen.mjs';
import { startDriver, waitFor } from './lib/webdriver.mjs';

let server;
let driver;
let screen;

const test = screenshotOnFailure(nodeTest, () => screen);
const U32_MAX = 4294967295;
const longTitle = `${'W'.repeat(300)}…`; // as the card shows it

before(async () => {
  server = await startDevServer(['--extreme-library']);
  useFakeBrowser();
  driver = await startDriver();
  screen = await Screen.start(driver);
  await screen.signInWithBrowser();
});

after(async () => {
  await screen?.close().catch(() => {});
  driver?.stop();
  await server?.stop();
});

// How the page is laid out: whether anything is wider than the window, and
// the boxes of the long card and its texts.
const layout = () => screen.execute(`
  const round = (box) => ({ width: Math.round(box.width), height: Math.round(box.height) });
  const card = document.querySelector('li');
  const lineHeight = (e) => parseFloat(getComputedStyle(e).lineHeight);
  return {
    window: window.innerWidth,
    content: document.documentElement.scrollWidth,
    card: round(card.getBoundingClientRect()),
    cardContent: card.scrollWidth,
    titleLines: Math.round(card.querySelector('h2').getBoundingClientRect().height / lineHeight(card.querySelector('h2'))),
    descriptionLines: Math.round(card.querySelector('p').getBoundingClientRect().height / lineHeight(card.querySelector('p'))),
  };`);

const pageOf = (page) => {
  const n = U32_MAX.toLocaleString('fa-IR');
  return `صفحه\u200cی ${page.toLocaleString('fa-IR')} از ${n} · ${n} مورد`;
};

test('the long card fits its column at any width, with its title and description cut to a few lines', async () => {
  await waitFor(async () => (await screen.cards())[0]?.title === longTitle, { what: 'the long card' });
  // The window's narrowest is 720 pixels: two columns there, three from 64rem.
  for (const [width, columns] of [[1100, 3], [720, 2]]) {
    await screen.session.setWindowRect(width, 800);
    const shown = await waitFor(async () => {
      const now = await layout();
      return now.window <= width && now;
    }, { what: `the page at ${width} pixels` });
    const label = `${width} pixels wide`;
    assert.ok(shown.content <= shown.window, `${label}: content ${shown.content} wider than ${shown.window}`);
    assert.ok(shown.cardContent <= shown.card.width, `${label}: the card's text overflows it`);
    assert.ok(shown.card.width <= shown.window / columns, `${label}: the card is wider than its column`);
    assert.equal(shown.titleLines, 3, label);
    assert.equal(shown.descriptionLines, 4, label);
    assert.ok(shown.card.height < 400, `${label}: card ${shown.card.height} pixels tall`);
    await screen.screenshot(`extremes-library-${width}`);
  }
  await screen.session.setWindowRect(1100, 800);
});

test('the pagination line names the largest counts and pages on', async () => {
  await screen.waitForText(pageOf(1));
  await screen.press('بعدی');
  await screen.waitForText(pageOf(2));
  const buttons = (await screen.buttons()).filter((b) => b.label === 'قبلی' || b.label === 'بعدی');
  assert.deepEqual(buttons, [{ label: 'قبلی', disabled: false }, { label: 'بعدی', disabled: false }]);
  await screen.press('قبلی');
  await screen.waitForText(pageOf(1));
});

test('the reader\'s toolbar keeps its controls in the window with the long title', async () => {
  await screen.openCard(longTitle);
  await screen.waitForPage('صفحه 1');
  // From the window's widest used here down to its narrowest.
  for (const width of [1100, 720]) {
    await screen.session.setWindowRect(width, 800);
    await waitFor(async () => (await screen.execute('return window.innerWidth')) <= width,
      { what: `the window at ${width} pixels` });
    const toolbar = await screen.execute(`
      const bar = document.querySelector('h1').parentElement;
      const box = (e) => e.getBoundingClientRect();
      return {
        window: window.innerWidth,
        content: document.documentElement.scrollWidth,
        bar: bar.scrollWidth <= bar.clientWidth,
        controls: [...bar.querySelectorAll('button, input, select')]
          .every((e) => box(e).left >= 0 && box(e).right <= window.innerWidth),
        title: document.querySelector('h1').innerText,
      };`);
    const label = `${width} pixels wide`;
    assert.ok(toolbar.content <= toolbar.window, `${label}: content ${toolbar.content} wider than ${toolbar.window}`);
    assert.ok(toolbar.bar, `${label}: the toolbar overflows`);
    assert.ok(toolbar.controls, `${label}: a control of the toolbar is outside the window`);
    assert.equal(toolbar.title, longTitle, label);
    await screen.screenshot(`extremes-reader-${width}`);
  }
  await screen.session.setWindowRect(1100, 800);
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
});
