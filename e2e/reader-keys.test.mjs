// The reader's keys, wheel and full screen in the real engine, with a window
// manager on the virtual display (full screen is the window manager's act)
// and the real mouse wheel from xdotool:
// a zoom level chosen with the pointer, then PageDown; Control+plus and
// Control with the wheel; the wheel pushed on past the bottom of a page, and
// across with the wheel's buttons for left and right; the key list; F11, the
// toolbar button and Escape; PageDown held down through 150 turns.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './lib/png.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let server;
let screen;

// Under a window manager, which gives the program full screen and the keyboard.
const { test } = e2eSuite({
  windowManager: true, at: 'library',
  ready: async (started) => {
    ({ server, screen } = started);
    await screen.openCard('The Long Archive · بایگانی بلند');
    await screen.waitForPage('صفحه 1');
  },
});
const output = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// WebDriver's key values.
const keys = { Control: '\uE009', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', F1: '\uE031', F11: '\uE03B', ArrowDown: '\uE015' };

async function actions(...sources) {
  await screen.session.send('POST', '/actions', { actions: sources });
  await screen.session.send('DELETE', '/actions');
}
const press = (...values) => actions({
  type: 'key', id: 'keyboard',
  actions: [...values.map((value) => ({ type: 'keyDown', value })), ...values.reverse().map((value) => ({ type: 'keyUp', value }))],
});
// Notches of the real mouse wheel over the middle of the page area, with Control held when asked, sent to
// the X server (the driver's own wheel carries no modifier and moves back as far right after).
const xdotool = (...args) => new Promise((resolve, reject) => execFile('xdotool', args, (error) => (error ? reject(error) : resolve())));

// The window manager gives the keyboard to the window under the pointer: a user's pointer is over the window.
async function pointAtWindow() {
  const rect = await windowRect();
  await xdotool('mousemove', String(rect.x + Math.round(rect.width / 2)), String(rect.y + Math.round(rect.height / 2)));
}

async function wheel(notches, { control = false } = {}) {
  return wheelButtons(Array(Math.abs(notches)).fill(notches < 0 ? 'up' : 'down'), { control });
}

// The X server's wheel buttons: 4 and 5 up and down, 6 and 7 left and right. Notches given together come one
// right after the other, as a hand turning the wheel sends them.
const buttons = { up: '4', down: '5', left: '6', right: '7' };
async function wheelButtons(notches, { control = false } = {}) {
  const [at, rect] = [await area(`(() => { const r = area.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()`), await windowRect()];
  const clicks = notches.flatMap((notch) => ['click', buttons[notch]]);
  const args = ['mousemove', String(rect.x + at.x), String(rect.y + at.y), ...(control ? ['keydown', 'ctrl'] : []), ...clicks,
    ...(control ? ['keyup', 'ctrl'] : [])];
  await xdotool(...args);
  return at;
}

// Where a point of the window lies on the page image shown, as fractions of its width and height.
const onPage = (at) => screen.execute(`const r = document.querySelector('img[alt]').getBoundingClientRect();
  return [(arguments[0].x - r.left) / r.width, (arguments[0].y - r.top) / r.height];`, [at]);

// A real click (the driver's) on the button with this accessible name: the engine grants full screen only to
// a request behind a user's act.
async function clickNamed(name) {
  const button = await waitFor(() => screen.execute(`return [...document.querySelectorAll('button')]
    .find((b) => b.getAttribute('aria-label') === arguments[0]) ?? null`, [name]), { what: `the button "${name}"` });
  await screen.session.send('POST', `/element/${Object.values(button)[0]}/click`, {});
}

// Full screen's page number while it shows, else null.
const shownNumber = () => screen.execute(`const e = [...document.querySelectorAll('[aria-hidden="true"]')]
  .find((n) => /^\\d+ \\/ \\d+$/.test(n.textContent)); return e && getComputedStyle(e).opacity === '1' ? e.textContent : null;`);
const area = (expression) => screen.execute(`const area = document.querySelector('img[alt]').closest('[tabindex]'); return ${expression};`);
const zoomValue = () => screen.execute(`return document.querySelector('select').value`);
const windowRect = () => screen.session.send('GET', '/window/rect');
const screenSize = () => screen.execute('return { width: screen.width, height: screen.height }');
const pageRequests = (from) => server.requests.slice(from).filter((r) => /\/api\/pdf\/[^/]+\/pages\//.test(r.path));

test('a zoom level chosen with the pointer keeps the list focused, and PageDown, ArrowLeft and ArrowDown still act on the page', async () => {
  // The driver's clicks: on the list, which takes the focus, then on its second level.
  const list = await screen.session.send('POST', '/element', { using: 'css selector', value: 'select' });
  await screen.session.send('POST', `/element/${Object.values(list)[0]}/click`, {});
  const option = await screen.session.send('POST', '/element', { using: 'css selector', value: 'select option:nth-child(2)' });
  await screen.session.send('POST', `/element/${Object.values(option)[0]}/click`, {});
  await waitFor(async () => (await zoomValue()) === '1.5', { what: 'the zoom list at 150%' });
  assert.equal(await screen.execute('return document.activeElement.tagName'), 'SELECT');
  await screen.waitForPage('صفحه 1');

  await press(keys.PageDown);
  await screen.waitForPage('صفحه 2');
  // Persian reads leftwards: ArrowLeft is the next page.
  await screen.pressKey('ArrowLeft');
  await screen.waitForPage('صفحه 3');
  assert.equal(await area('area.scrollTop'), 0);
  await press(keys.ArrowDown);
  await waitFor(async () => (await area('area.scrollTop')) > 0, { what: 'the page scrolled down by ArrowDown' });
  assert.equal(await zoomValue(), '1.5', 'the list never took a key for itself');
  assert.equal(await screen.execute('return document.activeElement.tagName'), 'SELECT');
  assert.equal(await screen.pageCounter(), '3 / 400');
});

test('the wheel pushed on past the bottom of page 3 shows page 4 from its top, and up past its top page 3 from its bottom', async () => {
  await press(keys.End);
  await waitFor(async () => area('area.scrollTop > 0 && area.scrollTop + area.clientHeight >= area.scrollHeight - 1'), { what: 'the bottom of page 3' });
  // Reaching the edge and turning are two acts: one notch at the bottom stays on page 3, the next turns.
  await sleep(400);
  await wheel(1);
  await sleep(400);
  assert.equal(await screen.pageCounter(), '3 / 400');
  await wheel(1);
  await screen.waitForPage('صفحه 4');
  assert.equal(await area('area.scrollTop'), 0);

  // Two quick notches up past the top of page 4: page 3 again, from its bottom.
  await sleep(400);
  await wheel(-2);
  await screen.waitForPage('صفحه 3');
  await waitFor(() => area('area.scrollTop > 0 && area.scrollTop + area.clientHeight >= area.scrollHeight - 1'), { what: 'page 3 from its bottom' });
  await press(keys.PageDown);
  await screen.waitForPage('صفحه 4');
});

test('at 150% a page fits across: the wheel buttons across turn it only once pushed on, and a notch across in a movement down never does', async () => {
  assert.equal(await zoomValue(), '1.5');
  await screen.waitForPage('صفحه 4');
  // A window just wide enough for the page, as a reader at 150 % makes it.
  const wider = await area('area.scrollWidth - area.clientWidth');
  const { width, height } = await windowRect();
  await screen.session.setWindowRect(width + Math.max(wider, 0) + 16, height);
  await waitFor(() => area('area.scrollWidth <= area.clientWidth'), { what: 'the page fitting across' });
  assert.ok(await area('area.scrollHeight > area.clientHeight + 200'), 'the page does not fit down');
  await area(`(window.__wheels = [], area.addEventListener('wheel', (e) => window.__wheels.push([e.deltaMode, e.deltaX, e.deltaY])))`);
  await area('area.scrollTo({ top: 200 })');
  await sleep(400);

  // A notch down, and in the same movement one to the right: backwards across in Persian, which once turned
  // back at once on a page that fits across.
  await wheelButtons(['down', 'right']);
  await sleep(600);
  assert.equal(await screen.pageCounter(), '4 / 400', 'a notch across within a movement down');
  assert.ok(await area('area.scrollTop > 200'), 'the notch down scrolled');

  // Across alone, leftwards is on in Persian: one notch is not push enough, the next one turns.
  await wheelButtons(['left']);
  await sleep(400);
  assert.equal(await screen.pageCounter(), '4 / 400', 'one notch across');
  await wheelButtons(['left']);
  await screen.waitForPage('صفحه 5');
  await sleep(400);
  await wheelButtons(['right', 'right']);
  await screen.waitForPage('صفحه 4');
  const notches = await screen.execute('return window.__wheels');
  console.log(`wheel events of the notches (deltaMode, deltaX, deltaY): ${JSON.stringify(notches)}`);
  await screen.session.setWindowRect(width, height);
});

test('Control+plus from 100% fetches the page at 150%; Control with the wheel steps once per notch; the engine never zooms', async () => {
  await screen.execute(`document.querySelector('img[alt]').closest('[tabindex]').focus()`);
  await press(keys.Control, '0');
  await waitFor(async () => (await zoomValue()) === '1', { what: 'back to 100%' });
  await screen.waitForPage('صفحه 4');
  const width = await screen.execute('return window.innerWidth');
  const before = server.requests.length;
  await press(keys.Control, '+');
  await waitFor(async () => (await zoomValue()) === '1.5', { what: 'the zoom list at 150%' });
  await screen.waitForPage('صفحه 4');
  // The page shown comes first at the new scale (neighbours at 100% may still have been on their way).
  const first = await waitFor(() => pageRequests(before).find((r) => r.scale !== 1), { what: 'a page request at 150%' });
  assert.match(first.path, /\/pages\/4$/);
  assert.equal(first.scale, 1.5);

  // Scrolled a little way into the page, so that the point under the pointer is not the page's middle.
  await area('area.scrollTo({ top: 150 })');
  await sleep(200);
  const pointer = await area(`(() => { const r = area.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()`);
  const [, before150] = await onPage(pointer);
  await wheel(-1, { control: true });
  await waitFor(async () => (await zoomValue()) === '2', { what: 'the zoom list at 200%' });
  const page200 = await screen.waitForPage('صفحه 4');
  assert.ok(page200.naturalHeight > 1000);
  // The same point of the page stays under the pointer, on the page at its new size.
  await waitFor(async () => Math.abs((await onPage(pointer))[1] - before150) < 0.01, { what: 'the point under the pointer kept' });
  await wheel(1, { control: true });
  await waitFor(async () => (await zoomValue()) === '1.5', { what: 'the zoom list back at 150%' });
  // The web view's own zoom would change the page's width in CSS pixels.
  assert.equal(await screen.execute('return window.innerWidth'), width);
});

test('F1 opens the list of keys as a modal dialog that keeps the keys; Escape closes it', async () => {
  await press(keys.F1);
  await waitFor(() => screen.execute(`return document.querySelector('dialog')?.matches(':modal') ?? false`), { what: 'the key list' });
  assert.deepEqual(await screen.execute(`const d = document.querySelector('dialog');
    return [d.getAttribute('aria-labelledby') && document.getElementById(d.getAttribute('aria-labelledby')).innerText,
            d.contains(document.activeElement) && document.activeElement.tagName]`), ['میان\u200cبرهای صفحه\u200cکلید', 'BUTTON']);
  await screen.screenshot('fa-reader-key-list');
  await press(keys.PageDown);
  await sleep(300);
  assert.equal(await screen.pageCounter(), '4 / 400');
  await press(keys.Escape);
  await waitFor(() => screen.execute(`return document.querySelector('dialog') === null`), { what: 'the key list closed' });
  await press(keys.PageDown);
  await waitFor(async () => (await screen.pageCounter()) === '5 / 400', { what: 'page 5' });
  await press(keys.PageUp);
  await screen.waitForPage('صفحه 4');
});

test('D and the toolbar toggle show the page dark and back: the same image through a filter, nothing fetched or stored', async () => {
  // The page shown is never asked for again (its neighbours may be, as the last turn's window fills).
  const shownAgain = (from, page) => pageRequests(from).filter((r) => r.path.endsWith(`/pages/${page}`));
  let requests = server.requests.length;
  const stored = await screen.execute('return JSON.stringify({ ...localStorage })');
  // The pixels of the window's screenshot: a point of the page's blank margin, and one of the toolbar.
  const look = async (name) => {
    const [margin, bar] = await screen.execute(`const page = document.querySelector('img[alt]').getBoundingClientRect();
      const bar = document.querySelector('h1').getBoundingClientRect();
      return [[Math.round(page.left + 12), Math.round(page.top + 12)], [Math.round(bar.left + 4), Math.round(bar.top - 2)]];`);
    await screen.screenshot(name);
    const shot = decodePng(fs.readFileSync(path.join(output, `${name}.png`)));
    return { margin: shot.at(...margin), bar: shot.at(...bar) };
  };
  const pressed = () => screen.execute(`return document.querySelector('[aria-pressed]').getAttribute('aria-pressed')`);
  const filter = () => screen.execute(`return getComputedStyle(document.querySelector('img[alt]')).filter`);
  const light = await look('fa-reader-page-light');
  assert.ok(light.margin.every((c) => c > 230), `a light margin: ${light.margin}`);

  await press('d');
  await waitFor(async () => (await pressed()) === 'true', { what: 'the dark page' });
  assert.equal(await filter(), 'invert(1) hue-rotate(180deg)');
  const dark = await look('fa-reader-page-dark');
  assert.ok(dark.margin.every((c) => c < 25), `a dark margin: ${dark.margin}`);
  assert.deepEqual(dark.bar, light.bar, 'the interface keeps its own colours');
  assert.deepEqual(shownAgain(requests, 4), [], 'the page shown was not fetched again');
  // Every page is shown dark while it is on.
  await press(keys.PageDown);
  await screen.waitForPage('صفحه 5');
  assert.equal(await filter(), 'invert(1) hue-rotate(180deg)');

  requests = server.requests.length;
  await screen.press('صفحه\u200cی تیره');
  await waitFor(async () => (await pressed()) === 'false', { what: 'the light page again' });
  assert.equal(await filter(), 'none');
  assert.ok((await look('fa-reader-page-light-again')).margin.every((c) => c > 230));
  assert.deepEqual(shownAgain(requests, 5), [], 'the page shown was not fetched again');
  assert.equal(await screen.execute('return JSON.stringify({ ...localStorage })'), stored);
  await press(keys.PageUp);
  await screen.waitForPage('صفحه 4');
});

test('F11, the toolbar button and Escape put the window into full screen and back; leaving the reader leaves it', async () => {
  await screen.session.setWindowRect(1100, 800);
  await sleep(300);
  const normal = await windowRect();
  const full = await screenSize();
  assert.notDeepEqual([normal.width, normal.height], [full.width, full.height]);
  const isFull = async () => {
    const r = await windowRect();
    return r.width === full.width && r.height === full.height;
  };
  // The engine takes the next key only once it has finished going full screen, which it tells the page last.
  const toldFullScreen = () => waitFor(() => screen.execute(`return [...document.querySelectorAll('button')]
    .some((b) => b.getAttribute('aria-label') === arguments[0])`, ['خروج از تمام\u200cصفحه']), { what: 'the page told of full screen' });
  const isNormal = async () => {
    const r = await windowRect();
    return r.width === normal.width && r.height === normal.height;
  };

  await pointAtWindow();
  await press(keys.F11);
  await waitFor(isFull, { what: 'the window as large as the screen' });
  await toldFullScreen();
  assert.equal(await screen.execute('return document.fullscreenElement === document.documentElement'), true);
  await screen.screenshot('fa-reader-full-screen');
  // The toolbar goes out of sight a moment after the pointer has left it, and comes back at the top edge.
  const closeBottom = () => screen.execute(`return document.querySelector('button').getBoundingClientRect().bottom`);
  await waitFor(async () => (await closeBottom()) <= 0, { what: 'the toolbar out of sight' });
  await xdotool('mousemove', '700', '0');
  await waitFor(async () => (await closeBottom()) > 0, { what: 'the toolbar back at the top edge' });
  await pointAtWindow();
  // With the toolbar gone the page number shows a moment at each turn, and goes.
  await waitFor(async () => (await shownNumber()) === null, { what: 'the page number gone' });
  await press(keys.PageDown);
  await waitFor(async () => (await shownNumber()) === '5 / 400', { what: 'the page number at a turn in full screen' });
  await screen.screenshot('fa-reader-full-screen-turned');
  await waitFor(async () => (await shownNumber()) === null, { what: 'the page number gone after the turn' });
  await press(keys.PageUp);
  await screen.waitForPage('صفحه 4');
  await pointAtWindow();
  await press(keys.F11);
  await waitFor(isNormal, { what: 'the window back at its size' });

  // Full screen from a control of the toolbar: the page takes the keyboard, and the toolbar still goes.
  await pointAtWindow();
  await clickNamed('تمام\u200cصفحه');
  await waitFor(isFull, { what: 'full screen from the toolbar button' });
  await toldFullScreen();
  await pointAtWindow();
  await waitFor(async () => (await closeBottom()) <= 0, { what: 'the toolbar out of sight after its own button' });
  assert.equal(await screen.execute(`return document.activeElement.getAttribute('role')`), 'region', 'the page has the keyboard');
  await pointAtWindow();
  await press(keys.Escape);
  await waitFor(isNormal, { what: 'Escape leaving full screen' });
  assert.equal(await screen.pageCounter(), '4 / 400', 'Escape did nothing else');

  await pointAtWindow();
  await press(keys.F11);
  await waitFor(isFull, { what: 'full screen again' });
  await toldFullScreen();
  await screen.press('بستن');
  await screen.waitForText('کتابخانه من', { what: 'the library after closing' });
  await waitFor(isNormal, { what: 'the window back at its size after leaving the reader' });
});

test('PageDown held down, its repeat turning 150 pages in a few seconds, reaches page 151, and the address keeps up', async () => {
  await screen.openCard('The Long Archive · بایگانی بلند');
  await screen.waitForPage('صفحه 1');
  await pointAtWindow();
  // The engine refuses a page more than 100 address changes in 10 s: the turns come faster than that.
  const repeat = Array.from({ length: 150 }, () => [{ type: 'keyDown', value: keys.PageDown }, { type: 'keyUp', value: keys.PageDown }]);
  const started = Date.now();
  await actions({ type: 'key', id: 'keyboard', actions: repeat.flat() });
  const took = Date.now() - started;
  await screen.waitForPage('صفحه 151');
  assert.equal(await screen.pageCounter(), '151 / 400');
  await screen.screenshot('fa-reader-after-held-pagedown');
  // Under 10 s here (about 1 s), as a key's repeat gives them; a slower machine still checks the turns.
  console.log(`150 turns by PageDown's repeat in ${took} ms`);
  await waitFor(async () => (await screen.execute('return location.hash')).endsWith('&page=151'), { what: 'the address at page 151' });
  // And the reader still turns.
  await press(keys.PageDown);
  await screen.waitForPage('صفحه 152');
  await waitFor(async () => (await screen.execute('return location.hash')).endsWith('&page=152'), { what: 'the address at page 152' });
});
