// A reader who uses the keyboard alone: sign in, Tab to a document, open it
// with Enter, turn pages, leave with Close and land on that document's Open
// button again. Every place Tab stops shows a focus indicator at least two
// pixels wide that stands out 3:1 from the colours next to it; the page that
// an open or a turn gave the keyboard is not framed.
import assert from 'node:assert/strict';
import { focusRing } from './lib/focus-ring.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let screen;

const { test } = e2eSuite({ ready: (started) => ({ screen } = started) });
const title = 'Field Notes on Bookbinding';

// Where the focus stopped, after it has settled there, and that its indicator can be seen: drawn on
// every side, at least two pixels wide, and 3:1 against the colours next to it on screen.
const stops = [];
async function focusStop(what) {
  const focused = await waitFor(() => focusRing(screen.session), { what: `the focus (${what})` });
  stops.push({ what, ...focused });
  const { ring } = focused;
  assert.ok(ring, `${what}: ${focused.role} "${focused.name}" shows no focus indicator`);
  assert.deepEqual(ring.drawn, ['top', 'bottom', 'left', 'right'], `${what}: the indicator is seen on ${ring.drawn}`);
  assert.ok(ring.width >= 2, `${what}: the indicator is ${ring.width}px wide`);
  assert.ok(ring.contrast >= 3, `${what}: the indicator's contrast is ${ring.contrast.toFixed(2)}:1 (${JSON.stringify(ring)})`);
  return focused;
}

// The page holds the focus, moved there by the program (the open, a turn): no frame is drawn around it.
async function unframedPage(what) {
  const focused = await waitFor(() => focusRing(screen.session), { what: `the focus (${what})` });
  assert.equal(focused.role, 'region', `${what}: the page holds the focus`);
  assert.ok(!focused.ring || focused.ring.drawn.length === 0, `${what}: a frame is drawn around the page (${JSON.stringify(focused.ring)})`);
  return focused;
}

// Tabs (forward or back) until the focus is on the element with this role and name.
async function tabTo(role, name, { back = false, limit = 20 } = {}) {
  for (let i = 0; i < limit; i++) {
    await screen.pressKey('Tab', { shift: back });
    const focused = await focusStop(`Tab ${i + 1} towards "${name}"`);
    if (focused.role === role && focused.name === name) return;
  }
  assert.fail(`the focus never reached the ${role} "${name}"`);
}

test('sign in, open a document, read and close it by keyboard alone', async () => {
  await screen.waitForText('ورود در مرورگر', { what: 'the sign-in card' });
  await tabTo('button', 'ورود در مرورگر');
  await screen.pressKey('Enter');
  await screen.waitForText('کتابخانه من', { what: 'the library' });

  // The card of the document, by its title; its open button is the stop.
  const openOf = async () => (await screen.cards()).find((c) => c.title === title);
  await waitFor(openOf, { what: `the card of "${title}"` });
  for (let i = 0; ; i++) {
    assert.ok(i < 20, `the focus never reached the open button of "${title}"`);
    await screen.pressKey('Tab');
    await focusStop(`Tab ${i + 1} in the library`);
    const onCard = await screen.find(`const item = document.activeElement.closest('li');
      return item !== null && nameOf(item) === arguments[0] && roleOf(document.activeElement) === 'button'`, [title]);
    if (onCard) break;
  }

  await screen.pressKey('Enter');
  await screen.waitForPage('صفحه 1');
  const reading = await unframedPage('the reader, just opened');
  assert.equal(reading.name, 'صفحه 1', 'the page holds the focus, named by its alternative text');
  await screen.pressKey('PageDown');
  await screen.waitForPage('صفحه 2');
  await screen.pressKey('PageDown');
  await screen.waitForPage('صفحه 3');
  assert.equal(await screen.pageCounter(), '3 / 12');
  const turned = await unframedPage('the reader, after turning');
  assert.equal(turned.name, 'صفحه 3', 'the new page holds the focus');
  // Reached by Tab (here back from the page's layer to its Tab stop), the page shows where the keyboard is.
  await screen.pressKey('Tab', { shift: true });
  const tabbed = await focusStop('the page, by Tab');
  assert.deepEqual({ role: tabbed.role, name: tabbed.name }, { role: 'region', name: 'صفحه 3' });

  await tabTo('button', 'بستن', { back: true });
  await screen.pressKey('Enter');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
  const back = await focusStop('the library, after closing');
  assert.deepEqual({ role: back.role, name: back.name }, { role: 'button', name: 'باز کردن' });
  assert.equal(await screen.find(`return nameOf(document.activeElement.closest('li'))`), title,
    'the focus is on the open button of the document just read');

  for (const stop of stops) {
    console.log(`# ${stop.what}: ${stop.role} "${stop.name}", ${stop.ring.kind} ${stop.ring.width}px ${stop.ring.color}, ` +
      `${stop.ring.contrast.toFixed(2)}:1 against ${stop.ring.next.join(' / ')}`);
  }
});
