// The desktop's large text. GNOME's "Large Text" (text-scaling-factor) is
// sent to GTK as XSETTINGS' Xft/DPI, which sets the screen's font resolution
// (96 at 1×); GDK_DPI_SCALE multiplies that same resolution, and is how this
// suite sets it on a bare X server. WebKitGTK turns the resolution into a zoom
// of the whole page here (the window's 720 pixels are 480 CSS pixels at 1.5×,
// 360 at 2×). At 1×, 1.5× and 2× in the narrowest window every control of the
// library and of the reader's toolbar lies inside the window, none is cut or
// lies over another, and nothing scrolls across; the toolbar's controls are of
// one height, in one row up to 1.5×; the page image keeps its
// natural size on the screen while the text grows; screenshots of both go to
// e2e/output/large-text-*.png.
import assert from 'node:assert/strict';
import { e2eSuite } from './lib/suite.mjs';

let screen;

const narrowest = 720;
// The reader's title in device pixels at each scale.
const titleSize = {};

// The program at this text scale (through the driver, whose environment it inherits).
const scaled = (scale) => ({ env: { GDK_DPI_SCALE: String(scale) }, window: { width: narrowest, height: 800 } });
// Signed in once: the later starts find the sign-in in the keyring.
const suite = e2eSuite({ ...scaled(1), at: 'library', ready: (started) => ({ screen } = started) });
const { test } = suite;
const startAt = async (scale) => { screen = await suite.startProgram(scaled(scale)); };

// The controls inside `selector`, and what is wrong with how they lie: outside the window, cut, or over one
// another; with the height of the first and whether the document scrolls across.
const layoutOf = (selector) => screen.execute(`const region = document.querySelector(arguments[0]);
  const controls = [...region.querySelectorAll('button, input, select')].filter((e) => e.checkVisibility());
  const boxes = controls.map((e) => ({ name: e.getAttribute('aria-label') ?? e.textContent.trim(), box: e.getBoundingClientRect(),
    cut: e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1 }));
  const problems = [];
  for (const { name, box, cut } of boxes) {
    if (box.left < 0 || box.right > innerWidth + 0.5) problems.push(name + ' outside the window');
    if (cut) problems.push(name + ' cut');
  }
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, b] = [boxes[i].box, boxes[j].box];
      if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
        problems.push(boxes[i].name + ' over ' + boxes[j].name);
      }
    }
  }
  // Rows by the controls' middles, and their heights, rounded to whole CSS pixels.
  const distinct = (values) => [...new Set(values.map((v) => Math.round(v)))];
  return { problems, height: boxes[0]?.box.height ?? 0, scrolls: document.documentElement.scrollWidth > innerWidth,
    rows: distinct(boxes.map(({ box }) => (box.top + box.bottom) / 2)).length, heights: distinct(boxes.map(({ box }) => box.height)) };`, [selector]);

for (const scale of [1, 1.5, 2]) {
  test(`text at ${scale}×: the library and the reader's toolbar fit a window ${narrowest} pixels wide`, async () => {
    await startAt(scale);
    await screen.waitForText('کتابخانه من', { what: 'the library' });
    const library = await layoutOf('body');
    assert.deepEqual(library.problems, [], 'the library');
    assert.equal(library.scrolls, false, 'the library never scrolls across');
    await screen.screenshot(`large-text-${scale}-library`);

    await screen.openCard('Field Notes on Bookbinding');
    const page = await screen.waitForPage('صفحه 1');
    // The interface is zoomed, the page image is not: in device pixels it keeps its natural size. The engine
    // gives an element with a zoom of its own its unzoomed size, so the box it lays out in is measured.
    const [zoom, pageWidth, pageHeight] = await screen.execute(`const box = document.querySelector('img[alt]').parentElement
      .getBoundingClientRect(); return [outerWidth / innerWidth, box.width, box.height];`);
    assert.ok(Math.abs(pageWidth * zoom - page.naturalWidth) <= 2 && Math.abs(pageHeight * zoom - page.naturalHeight) <= 2,
      `the page at its natural size on the screen: ${pageWidth}×${pageHeight} CSS pixels at a zoom of ${zoom}` +
      ` for ${page.naturalWidth}×${page.naturalHeight}`);
    // And the title's text grows with the desktop's.
    const title = await screen.execute(`return parseFloat(getComputedStyle(document.getElementById('reader-title')).fontSize)
      * outerWidth / innerWidth`);
    titleSize[scale] = title;
    if (scale !== 1) assert.ok(Math.abs(title / titleSize[1] - scale) < 0.1, `the title's text at ${title} device pixels`);
    const toolbar = await layoutOf('div:has(> #reader-title)');
    assert.deepEqual(toolbar.problems, [], 'the toolbar');
    assert.equal(toolbar.heights.length, 1, `the toolbar's controls are of one height: ${toolbar.heights}`);
    // One row down to 480 CSS pixels (1.5× in the narrowest window); narrower, it wraps rather than cut.
    if (scale <= 1.5) assert.equal(toolbar.rows, 1, 'the toolbar is one row');
    assert.equal(toolbar.scrolls, false, 'the reader never scrolls across');
    await screen.screenshot(`large-text-${scale}-reader`);

    // The engine's zoom: the window's width in CSS pixels shrinks by the scale.
    const width = await screen.execute('return innerWidth');
    console.log(`# at ${scale}×: ${width} CSS pixels across`);
    assert.ok(Math.abs(width - narrowest / scale) <= 1, `the page is zoomed by the desktop's scale: ${width}`);
    await screen.press('بستن');
    await screen.waitForText('کتابخانه من', { what: 'the library after closing' });

    // A title of two scripts that does not fit is cut at its own end, in whole characters, and keeps its
    // whole name; the style sheet's ellipsis would fall inside the Persian run ("The Long Archive · ‥لند").
    const twoScripts = 'The Long Archive · بایگانی بلند';
    await screen.openCard(twoScripts);
    await screen.waitForPage('صفحه 1');
    const shown = await screen.execute(`const h = document.getElementById('reader-title');
      return { text: h.textContent, name: h.getAttribute('aria-label') }`);
    if (scale > 1) {
      assert.ok(shown.text.endsWith('…') && shown.text.length > 4 && twoScripts.startsWith(shown.text.slice(0, -1)),
        `the title reads "${shown.text}"`);
    }
    assert.equal(shown.name, twoScripts);
    await screen.screenshot(`large-text-${scale}-two-scripts`);
    await screen.press('بستن');
    await screen.waitForText('کتابخانه من', { what: 'the library after the second document' });
  });
}
