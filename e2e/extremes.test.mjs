// The library and the reader laid out in the real engine for a server whose
// values sit at their extremes (the demo server's --extreme-library and
// --big-library): a title of 100000 letters without a break, a description
// longer still, counts of 4294967295 documents and pages, and a page of 2000
// documents. Nothing may widen the window's content, a card stays a few lines
// tall, the pagination pages on, and the last document of the page opens.
import assert from 'node:assert/strict';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

const U32_MAX = 4294967295;
const pageSize = 2000;
const longTitle = `${'W'.repeat(300)}…`; // as the card shows it

let screen;
const { test } = e2eSuite({
  server: ['--extreme-library', '--big-library', String(pageSize)], at: 'library', ready: (started) => ({ screen } = started),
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
        name: document.querySelector('h1').getAttribute('aria-label'),
      };`);
    const label = `${width} pixels wide`;
    assert.ok(toolbar.content <= toolbar.window, `${label}: content ${toolbar.content} wider than ${toolbar.window}`);
    assert.ok(toolbar.bar, `${label}: the toolbar overflows`);
    assert.ok(toolbar.controls, `${label}: a control of the toolbar is outside the window`);
    // Shown cut to what fits, at its end in whole characters; named whole.
    assert.equal(toolbar.name, longTitle, label);
    assert.ok(toolbar.title.endsWith('…') && longTitle.startsWith(toolbar.title.slice(0, -1)), `${label}: ${toolbar.title}`);
    await screen.screenshot(`extremes-reader-${width}`);
  }
  await screen.session.setWindowRect(1100, 800);
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
});

test('every document of a page of 2000 is a card; the last is reached by scrolling and by Tab, and opens', async () => {
  const cardCount = () => screen.execute('return document.getElementsByTagName("li").length');
  await waitFor(async () => (await cardCount()) === pageSize, { what: `${pageSize} cards`, timeout: 60000 });
  const last = `Document ${pageSize}`;
  // Scrolled to the end of the page, the last card is laid out and painted where it is: its button is what
  // the pointer would hit there.
  const hit = () => screen.find(`const card = byRole('listitem', arguments[0])[0];
    const button = card && byRole('button', undefined, card)[0];
    if (!button) return null;
    document.scrollingElement.scrollTop = document.scrollingElement.scrollHeight;
    const box = button.getBoundingClientRect();
    const inWindow = box.top >= 0 && box.bottom <= window.innerHeight && box.height > 0;
    return inWindow && document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === button;`, [last]);
  await waitFor(hit, { what: `the open button of "${last}" on screen at the end of the page` });
  await screen.screenshot('extremes-library-end');

  // Tab from the card before it moves the focus to its open button, and Enter opens it.
  await screen.find(`byRole('button', undefined, byRole('listitem', arguments[0])[0])[0].focus()`, [`Document ${pageSize - 1}`]);
  await screen.pressKey('Tab');
  const focused = await screen.find(`const item = document.activeElement.closest('li');
    return item && nameOf(item) + ' / ' + nameOf(document.activeElement);`);
  assert.equal(focused, `${last} / باز کردن`);
  await screen.pressKey('Enter');
  await screen.waitForPage('صفحه 1');
  assert.equal(await screen.execute('return document.querySelector("h1").innerText'), last);
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
});

test('the engine splits texts into characters as the interface\'s tests expect', async () => {
  // Texts whose cut the interface's tests check, split in this engine and in the tests' own runtime.
  const texts = [
    '\u{1F1EE}\u{1F1F7}\u{1F1EB}\u{1F1F7}', // two flags
    '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}x', // a family, then a letter
    '\u{1F469}\u{1F3FD}\u200D\u2764\uFE0F\u200D\u{1F48B}\u200D\u{1F468}\u{1F3FB}', // a kiss with skin tones
    '\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F}', // a flag of a region
    '\u0628\u064E\u0628\u0651\u064E', // Persian letters with vowel signs
    'کتابخانه\u200cی من', // a Persian word with a non-joiner
    'cafe\u0301 cre\u0300me', // combining accents
  ];
  const split = (text) => [...new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)].map((s) => s.segment);
  const inEngine = await screen.execute(`return arguments[0].map((text) =>
    [...new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)].map((s) => s.segment))`, [texts]);
  assert.deepEqual(inEngine, texts.map(split));
});
