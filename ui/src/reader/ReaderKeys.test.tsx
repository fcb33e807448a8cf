import { act, fireEvent, screen, waitFor } from '@testing-library/preact';
import { flush } from '../test/deferred';
import { createFakeBridge } from '../test/fakeBridge';
import { renderWith } from '../test/render';
import { HIDE_AFTER } from './fullScreen';
import { ReaderScreen } from './ReaderScreen';

type Lang = 'en' | 'fa';
const names = {
  en: { goTo: 'Go to page', zoom: 'Zoom', previous: 'Previous', next: 'Next', close: 'Close', help: 'Keyboard shortcuts', full: 'Full screen', leave: 'Leave full screen', closeHelp: 'Close the shortcuts' },
  fa: { goTo: 'رفتن به صفحه', zoom: 'بزرگ\u200cنمایی', previous: 'قبلی', next: 'بعدی', close: 'بستن', help: 'میان\u200cبرهای صفحه\u200cکلید', full: 'تمام\u200cصفحه', leave: 'خروج از تمام\u200cصفحه', closeHelp: 'بستن میان\u200cبرها' },
};

const counter = () => screen.getByRole('status').textContent;
const pageNumber = () => Number(counter()!.split(' / ')[0]);

async function openReader(lang: Lang = 'en') {
  const fake = createFakeBridge();
  const view = renderWith(<ReaderScreen pdfId="doc-a" onBack={() => undefined} />, { bridge: fake.bridge, lang });
  await waitFor(() => expect(fake.log).toContain('get_page 3'));
  await flush();
  const n = names[lang];
  // Looked up at each use: every page has a page box of its own.
  const box = () => screen.getByRole('textbox', { name: n.goTo }) as HTMLInputElement;
  const zoom = screen.getByRole('combobox', { name: n.zoom }) as HTMLSelectElement;
  const area = (await screen.findByRole('img')).closest('[tabindex]') as HTMLElement;
  const goTo = async (page: number) => {
    fireEvent.input(box(), { target: { value: String(page) } });
    fireEvent.keyDown(box(), { key: 'Enter' });
    await waitFor(() => expect(pageNumber()).toBe(page));
  };
  return {
    ...fake,
    ...view,
    n,
    get box() {
      return box();
    },
    zoom,
    area,
    goTo,
  };
}

/** Gives the page area a page taller than the window, scrolled to `top`, and records its scrolling. */
function tallPage(area: HTMLElement, top: number) {
  const moves: string[] = [];
  Object.defineProperty(area, 'clientHeight', { value: 600, configurable: true });
  Object.defineProperty(area, 'scrollHeight', { value: 2000, configurable: true });
  area.scrollTop = top;
  area.scrollBy = ((o: ScrollToOptions) => void moves.push(`by ${o.top}`)) as typeof area.scrollBy;
  area.scrollTo = ((o: ScrollToOptions) => {
    if (o.top !== undefined) area.scrollTop = o.top;
    moves.push(`to ${o.top}`);
  }) as typeof area.scrollTo;
  return moves;
}

/** How far a notch of a mouse wheel scrolls down in WebKitGTK, in CSS pixels (across: 116). */
const NOTCH = 86;

/**
 * A page at 150 %: as wide as the window and taller than it, scrolled to `top`. Returns the engine's own
 * scrolling, for the wheel events the reader leaves alone.
 */
function pageAt150(area: HTMLElement, top: number) {
  const size = { clientHeight: 600, scrollHeight: 2000, clientWidth: 900, scrollWidth: 900 };
  for (const [name, value] of Object.entries(size)) Object.defineProperty(area, name, { value, configurable: true });
  const clamp = (v: number, room: number) => Math.min(Math.max(v, 0), room);
  area.scrollTop = top;
  area.scrollLeft = 0;
  area.scrollTo = ((o: ScrollToOptions) => {
    if (o.top !== undefined) area.scrollTop = o.top;
    if (o.left !== undefined) area.scrollLeft = o.left;
  }) as typeof area.scrollTo;
  return (deltaX: number, deltaY: number, mode: number) => {
    const unit = mode === WheelEvent.DOM_DELTA_LINE ? 40 : 1;
    area.scrollTop = clamp(area.scrollTop + deltaY * unit, size.scrollHeight - size.clientHeight);
    area.scrollLeft = clamp(area.scrollLeft + deltaX * unit, size.scrollWidth - size.clientWidth);
  };
}

/**
 * A wheel event with its pointer position and modifier keys, which the test document's WheelEvent leaves out:
 * a mouse event carrying the wheel's members. Returns false when the reader took it (prevented its default).
 */
function wheel(
  target: EventTarget,
  init: { deltaX?: number; deltaY?: number; deltaMode?: number; timeStamp?: number } & MouseEventInit,
): boolean {
  const event = new MouseEvent('wheel', { bubbles: true, cancelable: true, ...init });
  const members = [['deltaX', init.deltaX ?? 0], ['deltaY', init.deltaY ?? 0], ['deltaMode', init.deltaMode ?? 0]] as const;
  for (const [name, value] of members) Object.defineProperty(event, name, { value });
  if (init.timeStamp !== undefined) Object.defineProperty(event, 'timeStamp', { value: init.timeStamp });
  let taken = false;
  act(() => {
    taken = !target.dispatchEvent(event);
  });
  return !taken;
}

describe('page keys on the whole window, whoever has the focus', () => {
  // What each key does for each owner of the focus: a turn in the reading direction or against it, a scroll,
  // or nothing of the reader's ("own": the focused control keeps it).
  type Outcome = 'next' | 'prev' | 'on' | 'back' | 'own' | `scroll ${string}`;
  const owners = ['page area', 'zoom list', 'page box', 'page box, typing', 'Previous', 'Next', 'Close'] as const;
  const table: [key: string, shift: boolean, outcomes: Outcome[]][] = [
    // One outcome per owner, in the order of `owners`.
    ['PageDown', false, ['next', 'next', 'next', 'next', 'next', 'next', 'next']],
    ['PageUp', false, ['prev', 'prev', 'prev', 'prev', 'prev', 'prev', 'prev']],
    ['ArrowRight', false, ['on', 'on', 'on', 'own', 'on', 'on', 'on']],
    ['ArrowLeft', false, ['back', 'back', 'back', 'own', 'back', 'back', 'back']],
    ['ArrowDown', false, ['scroll by 40', 'scroll by 40', 'scroll by 40', 'scroll by 40', 'scroll by 40', 'scroll by 40', 'scroll by 40']],
    ['ArrowUp', false, ['scroll by -40', 'scroll by -40', 'scroll by -40', 'scroll by -40', 'scroll by -40', 'scroll by -40', 'scroll by -40']],
    ['Home', false, ['scroll to 0', 'scroll to 0', 'scroll to 0', 'own', 'scroll to 0', 'scroll to 0', 'scroll to 0']],
    ['End', false, ['scroll to 2000', 'scroll to 2000', 'scroll to 2000', 'own', 'scroll to 2000', 'scroll to 2000', 'scroll to 2000']],
    [' ', false, ['scroll by 560', 'scroll by 560', 'scroll by 560', 'own', 'own', 'own', 'own']],
    [' ', true, ['scroll by -560', 'scroll by -560', 'scroll by -560', 'own', 'own', 'own', 'own']],
  ];

  it.each(owners.flatMap((owner, column) => (['en', 'fa'] as const).map((lang) => [owner, lang, column] as const)))(
    '%s (%s)',
    async (owner, lang, column) => {
      const r = await openReader(lang);
      await r.goTo(5);
      // Looked up at each key: a turn makes the page's layer and the turn buttons anew.
      const targetOf = () =>
        ({
          'page area': r.area,
          'zoom list': r.zoom,
          'page box': r.box,
          'page box, typing': r.box,
          Previous: screen.getByRole('button', { name: r.n.previous }),
          Next: screen.getByRole('button', { name: r.n.next }),
          Close: screen.getByRole('button', { name: r.n.close }),
        })[owner];
      const forward = lang === 'en' ? 'ArrowRight' : 'ArrowLeft';
      for (const [key, shiftKey, outcomes] of table) {
        if (pageNumber() !== 5) await r.goTo(5);
        const target = targetOf();
        if (owner === 'page box, typing') fireEvent.input(r.box, { target: { value: '12' } });
        const moves = tallPage(r.area, 500);
        target.focus();
        const expected = outcomes[column]!;
        const notPrevented = fireEvent.keyDown(target, { key, shiftKey });
        await flush();
        const turn = { next: 6, prev: 4, on: key === forward ? 6 : 4, back: key === forward ? 6 : 4 }[expected as string];
        const what = `${JSON.stringify(key)}${shiftKey ? ' with Shift' : ''}`;
        if (turn !== undefined) {
          expect(pageNumber(), what).toBe(turn);
          expect(notPrevented, what).toBe(false);
        } else if (expected === 'own') {
          expect([pageNumber(), moves, notPrevented], what).toEqual([5, [], true]);
        } else {
          expect([pageNumber(), moves, notPrevented], what).toEqual([5, [expected.slice('scroll '.length)], false]);
        }
        // The zoom list never takes a page key for itself.
        expect(r.zoom.value, what).toBe('1');
      }
      expect(r.core.getPage.mock.calls.every(([, request]) => request.scale === 1)).toBe(true);
    },
  );

  it('keys with Alt or Meta, or Control with anything but a zoom key, are left to the engine and the desktop', async () => {
    const r = await openReader();
    const calls = r.log.length;
    for (const modifier of [{ altKey: true }, { metaKey: true }, { ctrlKey: true }]) {
      for (const key of ['ArrowLeft', 'ArrowRight', 'PageDown', 'PageUp', 'F11', 'F1', 'a']) {
        expect(fireEvent.keyDown(r.area, { key, ...modifier })).toBe(true);
      }
    }
    await flush();
    expect([counter(), r.log.length]).toEqual(['1 / 40', calls]);
  });

  it('stops listening once the reader is gone', async () => {
    const r = await openReader();
    r.unmount();
    await flush();
    const calls = r.log.length;
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
      window.dispatchEvent(new MouseEvent('wheel', { ctrlKey: true }));
    });
    await flush();
    expect(r.log).toHaveLength(calls);
  });
});

describe('scrolling on past the page', () => {
  const readyImages = () => {
    vi.spyOn(HTMLImageElement.prototype, 'complete', 'get').mockReturnValue(true);
    vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(800);
  };
  afterEach(() => vi.restoreAllMocks());

  it.each<[Lang, string, boolean, number, number, string]>([
    // language, key, Shift, scrolled to, page then, how it stands
    ['en', 'ArrowDown', false, 1400, 6, 'to 0'],
    ['fa', ' ', false, 1400, 6, 'to 0'],
    ['en', 'ArrowUp', false, 0, 4, 'to 2000'],
    ['fa', ' ', true, 0, 4, 'to 2000'],
    ['en', 'ArrowDown', false, 700, 5, 'by 40'],
    ['fa', 'ArrowUp', false, 700, 5, 'by -40'],
  ])('%s: %j (Shift %s) scrolled to %i shows page %i, %s', async (lang, key, shiftKey, top, page, stands) => {
    readyImages();
    const r = await openReader(lang);
    await r.goTo(5);
    // Both neighbours held, as after a moment of reading: the turned page shows at once.
    await waitFor(() => expect(r.log).toContain('get_page 6'));
    await flush();
    const moves = tallPage(r.area, top);
    fireEvent.keyDown(r.area, { key, shiftKey });
    await waitFor(() => expect(pageNumber()).toBe(page));
    await flush();
    // A new page shows from its top (the page area's own move), or, going back, from its bottom.
    expect(moves.at(-1)).toBe(stands);
  });

  it('a held key stops at the edge', async () => {
    const r = await openReader();
    await r.goTo(5);
    tallPage(r.area, 1400);
    fireEvent.keyDown(r.area, { key: 'ArrowDown', repeat: true });
    await flush();
    expect(pageNumber()).toBe(5);
  });

  it.each<[Lang, 'deltaY' | 'deltaX', number, number]>([
    ['en', 'deltaY', 130, 6],
    ['en', 'deltaY', -130, 4],
    ['en', 'deltaX', 130, 6],
    ['en', 'deltaX', -130, 4],
    // Across, right to left reads leftwards.
    ['fa', 'deltaX', -130, 6],
    ['fa', 'deltaX', 130, 4],
    ['fa', 'deltaY', 130, 6],
  ])('%s: the wheel pushed on a page that fits, %s %i, shows page %i', async (lang, axis, delta, page) => {
    const r = await openReader(lang);
    await r.goTo(5);
    for (const [name, value] of [['clientHeight', 600], ['scrollHeight', 600], ['clientWidth', 900], ['scrollWidth', 900]] as const) {
      Object.defineProperty(r.area, name, { value, configurable: true });
    }
    wheel(r.area, { [axis]: delta });
    await waitFor(() => expect(pageNumber()).toBe(page));
  });

  it('the wheel at the bottom of a tall page turns only after pushing on', async () => {
    const r = await openReader();
    await r.goTo(5);
    tallPage(r.area, 1400);
    wheel(r.area, { deltaY: 60 });
    await flush();
    expect(pageNumber()).toBe(5);
    wheel(r.area, { deltaY: 60 });
    await waitFor(() => expect(pageNumber()).toBe(6));
    // The rest of that movement does nothing more.
    wheel(r.area, { deltaY: 200 });
    await flush();
    expect(pageNumber()).toBe(6);
  });
});

describe('the wheel and the touchpad as people move them', () => {
  /** One wheel event as a device sends it: milliseconds since the one before, then its deltas. */
  type Sent = [gap: number, deltaX: number, deltaY: number];
  interface Stream {
    mode: number;
    events: Sent[];
  }
  const pixels = (events: Sent[]): Stream => ({ mode: WheelEvent.DOM_DELTA_PIXEL, events });
  const repeat = (n: number, event: (i: number) => Sent) => Array.from({ length: n }, (_, i) => event(i));

  // A mouse wheel: a notch is one event, of some pixels or of three lines.
  const notches = (n: number, gap: number, dy = NOTCH, dx = 0) => pixels(repeat(n, () => [gap, dx, dy]));
  const lineNotches = (n: number, gap: number) => ({ mode: WheelEvent.DOM_DELTA_LINE, events: repeat(n, (): Sent => [gap, 0, 3]) });
  // A touchpad: an event a frame, a few pixels each, and the finger drifting on the other axis now and then.
  const drifting = (n: number, dy: number, dx: number, every: number) =>
    pixels(repeat(n, (i): Sent => (i % every === every - 1 ? [12, dx, 1] : [12, 0, dy])));
  // A slow two-finger scroll: a pixel at a time, tens of milliseconds apart, one movement all the same.
  const slow = (n: number) => pixels(repeat(n, (i): Sent => (i % 7 === 6 ? [45, 1, 0] : [45, 0, 1])));
  // A fling: the fingers speed up and lift, then the engine's momentum tail slows down frame by frame.
  const fling = (sign = 1) =>
    pixels([8, 18, 30, 42, 45, 40, 36, 30, 25, 20, 16, 12, 9, 6, 4, 2, 1].map((dy, i): Sent => [16, i % 4 === 3 ? 1 : 0, sign * dy]));
  const sideways = (n: number, dx: number) => pixels(repeat(n, (i): Sent => [12, dx, i % 3 === 2 ? 1 : 0]));
  const diagonal = (n: number, dx: number, dy: number) => pixels(repeat(n, (): Sent => [12, dx, dy]));
  const pause = (stream: Stream): Stream => ({ ...stream, events: [[600, ...stream.events[0]!.slice(1)] as Sent, ...stream.events.slice(1)] });
  const then = (a: Stream, b: Stream): Stream => ({ mode: a.mode, events: [...a.events, ...pause(b).events] });

  const mid = 700;
  const bottom = 1400;
  // Across, deltas are given in English: on is rightwards, and the same stream mirrored reads on in Persian.
  const table: [what: string, from: number, stream: Stream, page: number][] = [
    ['the drift that once turned the page: two small events down, then 2 across and 1 down', mid, pixels([[0, 0, 3], [14, 0, 2], [14, 2, 1]]), 5],
    ['the same drift as a movement of its own', mid, pixels([[0, 0, 3], [14, 0, 2], [600, 2, 1]]), 5],
    ['quick notches mid-page only scroll', mid, notches(3, 40), 5],
    ['a notch at the bottom only reaches it; two notches after a pause turn', bottom - NOTCH, then(notches(1, 0), notches(2, 300)), 6],
    ['line notches at the bottom turn once pushed on far enough', bottom, lineNotches(1, 0), 6],
    ['a touchpad scrolling down mid-page, drifting across, stays on the page', mid, drifting(40, 4, 3, 5), 5],
    ['a touchpad that reaches the bottom stops there, however long it goes on', bottom - 100, drifting(80, 4, 3, 5), 5],
    ['a slow two-finger scroll with drift stays on the page', mid, slow(60), 5],
    ['a fling mid-page scrolls; its momentum tail never turns', mid, fling(), 5],
    ['a fling that reaches the bottom stops there; its tail never turns', bottom - 200, fling(), 5],
    ['a fling pushed on past the bottom turns once; its tail is held back', bottom, fling(), 6],
    ['a fling up mid-page scrolls', mid, fling(-1), 5],
    ['a swipe across a page that fits across turns it once pushed far enough', mid, sideways(20, 8), 6],
    ['a swipe back across turns back', mid, sideways(20, -8), 4],
    ['a short swipe across does not turn', mid, sideways(10, 8), 5],
    ['a diagonal movement mid-page never turns sideways', mid, diagonal(30, 6, 6), 5],
    ['a diagonal movement backwards and down, at the bottom, turns on down and never back across', bottom, diagonal(30, -6, 6), 6],
    ['a movement down that drifts wholly across afterwards stays down', mid, pixels([[0, 0, 20], ...repeat(30, (): Sent => [12, 8, 0])]), 5],
  ];

  it.each((['en', 'fa'] as const).flatMap((lang) => table.map(([what, from, stream, page]) => [lang, what, from, stream, page] as const)))(
    '%s: %s',
    async (lang, _what, from, { mode, events }, page) => {
      const r = await openReader(lang);
      await r.goTo(5);
      const scrolls = pageAt150(r.area, from);
      let at = 1000;
      for (const [gap, dx, dy] of events) {
        at += gap;
        const deltaX = lang === 'en' ? dx : -dx;
        // What the reader leaves alone, the engine scrolls.
        if (wheel(r.area, { deltaX, deltaY: dy, deltaMode: mode, timeStamp: at })) scrolls(deltaX, dy, mode);
        await flush();
      }
      expect(pageNumber()).toBe(page);
      // A turn shows the new page from its top: the rest of the movement never scrolled it.
      if (page !== 5) expect(r.area.scrollTop).toBe(0);
    },
  );
});

describe('zoom by keyboard and wheel', () => {
  const scales = (r: Awaited<ReturnType<typeof openReader>>) => r.core.getPage.mock.calls.map(([, request]) => request.scale);

  it.each<[Lang, string, string, number, number]>([
    // language, key, its position, from, to
    ['en', '+', 'Equal', 1, 1.5],
    ['en', '=', 'Equal', 1.5, 2],
    ['fa', '=', 'Equal', 2, 3],
    ['en', '-', 'Minus', 3, 2],
    ['fa', '-', 'Minus', 1.5, 1],
    ['en', '0', 'Digit0', 3, 1],
    ['fa', '۰', 'Digit0', 2, 1],
  ])('%s: Control with %j (%s) from %s goes to %s, fetching the page at that scale first', async (lang, key, code, from, to) => {
    const r = await openReader(lang);
    if (from !== 1) {
      fireEvent.change(r.zoom, { target: { value: String(from) } });
      await waitFor(() => expect(scales(r).at(-1)).toBe(from));
      await flush();
    }
    const calls = r.log.length;
    expect(fireEvent.keyDown(r.area, { key, code, ctrlKey: true })).toBe(false);
    await waitFor(() => expect(r.zoom.value).toBe(String(to)));
    await waitFor(() => expect(r.log.length).toBeGreaterThan(calls));
    expect(r.log[calls]).toBe('get_page 1');
    expect(scales(r).at(calls - r.log.length)).toBe(to);
  });

  it.each<[string, string, number]>([
    ['-', 'Minus', 1],
    ['0', 'Digit0', 1],
    ['+', 'Equal', 3],
  ])('Control with %j (%s) at %s does nothing', async (key, code, at) => {
    const r = await openReader();
    if (at !== 1) {
      fireEvent.change(r.zoom, { target: { value: String(at) } });
      await waitFor(() => expect(scales(r).at(-1)).toBe(at));
      await flush();
    }
    const calls = r.log.length;
    fireEvent.keyDown(r.area, { key, code, ctrlKey: true });
    await flush();
    expect([r.zoom.value, r.log.length]).toEqual([String(at), calls]);
  });

  it('Control with the wheel steps one level per notch, over the page or the toolbar, and the engine never zooms', async () => {
    const r = await openReader('fa');
    expect(wheel(r.area, { deltaY: -53, ctrlKey: true })).toBe(false);
    await waitFor(() => expect(r.zoom.value).toBe('1.5'));
    wheel(r.zoom, { deltaY: -53, ctrlKey: true });
    await waitFor(() => expect(r.zoom.value).toBe('2'));
    wheel(r.area, { deltaY: 53, ctrlKey: true });
    await waitFor(() => expect(r.zoom.value).toBe('1.5'));
    // The wheel without Control scrolls as ever; it is never the zoom.
    tallPage(r.area, 500);
    expect(wheel(r.area, { deltaY: -53 })).toBe(true);
    await flush();
    expect(r.zoom.value).toBe('1.5');
  });

  it('keeps the point under the pointer where it was, on the page at the new size', async () => {
    vi.spyOn(HTMLImageElement.prototype, 'complete', 'get').mockReturnValue(true);
    vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(800);
    const r = await openReader();
    const rect = (x: number, y: number, width: number, height: number) => ({ x, y, left: x, top: y, width, height, right: x + width, bottom: y + height, toJSON: () => null }) as DOMRect;
    // The area stands at (0, 50) in the window, scrolled to (100, 200); the page image at 24 px into the
    // scrolled content, 800 × 1000 at 100% and 1200 × 1500 at 150%.
    r.area.getBoundingClientRect = () => rect(0, 50, 900, 600);
    r.area.scrollLeft = 100;
    r.area.scrollTop = 200;
    let imageSize = [800, 1000];
    // The image's frame, which it fills, stands for its laid-out box.
    const unmocked = HTMLDivElement.prototype.getBoundingClientRect;
    vi.spyOn(HTMLDivElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLDivElement) {
      if (this.querySelector(':scope > img') === null) return unmocked.call(this);
      return rect(24 - r.area.scrollLeft, 50 + 24 - r.area.scrollTop, imageSize[0]!, imageSize[1]!);
    });
    const scrolledTo: ScrollToOptions[] = [];
    r.area.scrollTo = ((o: ScrollToOptions) => void scrolledTo.push(o)) as typeof r.area.scrollTo;
    // The pointer over the page's point (400, 500) of 800 × 1000: at 150% that point is (600, 750).
    wheel(r.area, { deltaY: -53, ctrlKey: true, clientX: 24 + 400 - 100, clientY: 50 + 24 + 500 - 200 });
    imageSize = [1200, 1500];
    await waitFor(() => expect(scrolledTo.some((o) => o.left !== undefined)).toBe(true));
    const kept = scrolledTo.find((o) => o.left !== undefined)!;
    expect([kept.left, kept.top]).toEqual([24 + 600 - 324, 24 + 750 - 324]);
    vi.restoreAllMocks();
  });
});

describe('the dark page', () => {
  const dark = 'Dark page';
  const inverted = (img: HTMLImageElement) => img.className.includes('[filter:invert(1)_hue-rotate(180deg)]');

  it.each<[string, Lang, (r: Awaited<ReturnType<typeof openReader>>) => void]>([
    ['the toolbar toggle', 'en', () => void fireEvent.click(screen.getByRole('button', { name: dark }))],
    ['D', 'en', (r) => void fireEvent.keyDown(r.area, { key: 'd', code: 'KeyD' })],
    ['D on a Persian layout', 'fa', (r) => void fireEvent.keyDown(r.area, { key: 'ی', code: 'KeyD' })],
    ['the menu of a narrow toolbar', 'en', () => {
      fireEvent.click(screen.getByRole('button', { name: 'More' }));
      fireEvent.click(screen.getByRole('menuitemcheckbox', { name: dark }));
    }],
  ])('%s (%s) turns the page over and back, on every page, without a request or anything stored', async (_how, lang, toggle) => {
    const r = await openReader(lang);
    const name = lang === 'en' ? dark : 'صفحه\u200cی تیره';
    const button = () => screen.getByRole('button', { name });
    const image = () => screen.getByRole('img') as HTMLImageElement;
    const calls = r.log.length;
    const stored = JSON.stringify({ ...localStorage });
    expect([button().getAttribute('aria-pressed'), inverted(image())]).toEqual(['false', false]);
    toggle(r);
    await flush();
    expect([button().getAttribute('aria-pressed'), inverted(image())]).toEqual(['true', true]);
    fireEvent.keyDown(r.area, { key: 'PageDown' });
    await waitFor(() => expect(pageNumber()).toBe(2));
    expect(inverted(image())).toBe(true);
    toggle(r);
    await flush();
    expect([button().getAttribute('aria-pressed'), inverted(image())]).toEqual(['false', false]);
    // Only the turn asked the core for anything; nothing went to storage.
    expect(r.log.slice(calls).every((call) => call.startsWith('get_page') || call.startsWith('seek'))).toBe(true);
    expect(JSON.stringify({ ...localStorage })).toBe(stored);
  });

  it('D typed into the page box is the box\'s, and D with Shift or Control is not the reader\'s', async () => {
    const r = await openReader();
    for (const [target, init] of [
      [r.box, { key: 'd', code: 'KeyD' }],
      [r.area, { key: 'D', code: 'KeyD', shiftKey: true }],
      [r.area, { key: 'd', code: 'KeyD', ctrlKey: true }],
    ] as const) {
      expect(fireEvent.keyDown(target, init)).toBe(true);
    }
    await flush();
    expect(screen.getByRole('button', { name: dark }).getAttribute('aria-pressed')).toBe('false');
  });
});

describe("a narrow toolbar's menu", () => {
  it('takes the arrows and Escape for itself, says the dark page checked, and gives the keyboard back', async () => {
    await openReader();
    const more = screen.getByRole('button', { name: 'More' });
    fireEvent.click(more);
    const items = [...screen.getByRole('menu').querySelectorAll('button')];
    expect(more.getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement).toBe(items[0]);
    // The reader's keys are not pressed through the list: no turn, no page scrolled.
    for (const key of ['ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageDown', 'ArrowUp', 'End']) fireEvent.keyDown(document.activeElement!, { key });
    await flush();
    expect(pageNumber()).toBe(1);
    expect(document.activeElement).toBe(items.at(-1));
    const dark = screen.getByRole('menuitemcheckbox', { name: 'Dark page' });
    expect(dark.getAttribute('aria-checked')).toBe('false');
    fireEvent.keyDown(dark, { key: 'Escape' });
    expect([screen.queryByRole('menu'), document.activeElement]).toEqual([null, more]);
    fireEvent.click(more);
    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: 'Dark page' }));
    expect([screen.queryByRole('menu'), document.activeElement]).toEqual([null, more]);
    fireEvent.click(more);
    expect(screen.getByRole('menuitemcheckbox', { name: 'Dark page' }).getAttribute('aria-checked')).toBe('true');
  });
});

describe('full screen', () => {
  let full: Element | null = null;
  beforeEach(() => {
    full = null;
    // The engine's Fullscreen API, which the test document lacks.
    Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: () => full });
    const change = (to: Element | null) => {
      full = to;
      document.dispatchEvent(new Event('fullscreenchange'));
      return Promise.resolve();
    };
    document.documentElement.requestFullscreen = vi.fn(() => change(document.documentElement));
    document.exitFullscreen = vi.fn(() => change(null));
  });
  afterEach(() => {
    delete (document as { fullscreenElement?: unknown }).fullscreenElement;
    vi.useRealTimers();
  });

  it.each<[Lang]>([['en'], ['fa']])('%s: F11 and the toolbar button enter and leave it; Escape leaves it', async (lang) => {
    const r = await openReader(lang);
    const button = (name: string) => screen.getByRole('button', { name });
    fireEvent.keyDown(r.area, { key: 'F11' });
    await waitFor(() => expect(full).toBe(document.documentElement));
    fireEvent.click(button(r.n.leave));
    await waitFor(() => expect(full).toBeNull());
    fireEvent.click(button(r.n.full));
    await waitFor(() => expect(full).not.toBeNull());
    fireEvent.keyDown(r.box, { key: 'F11' });
    await waitFor(() => expect(full).toBeNull());
    fireEvent.click(button(r.n.full));
    await waitFor(() => expect(full).not.toBeNull());
    // Escape leaves full screen and nothing else: the reader stays, on its page.
    fireEvent.keyDown(r.area, { key: 'Escape' });
    await waitFor(() => expect(full).toBeNull());
    expect(counter()).toBe('1 / 40');
    expect(r.log).not.toContain('close_session');
  });

  it('leaving the reader leaves full screen', async () => {
    const r = await openReader();
    fireEvent.keyDown(r.area, { key: 'F11' });
    await waitFor(() => expect(full).not.toBeNull());
    r.unmount();
    expect(full).toBeNull();
  });

  const later = async (ms: number) => void (await vi.advanceTimersByTimeAsync(ms));

  it('the toolbar hides a moment after the pointer leaves it, and shows at the top edge or with the focus', async () => {
    const r = await openReader();
    const bar = screen.getByRole('button', { name: r.n.close }).closest('.absolute, div')!.parentElement!;
    const hidden = () => bar.className.includes('-translate-y-full');
    vi.useFakeTimers();
    fireEvent.keyDown(r.area, { key: 'F11' });
    await act(() => later(0));
    expect(full).not.toBeNull();
    expect(hidden()).toBe(false);
    await act(() => later(HIDE_AFTER + 10));
    expect(hidden()).toBe(true);
    fireEvent.mouseMove(r.area, { clientY: 2 });
    await act(() => later(0));
    expect(hidden()).toBe(false);
    fireEvent.mouseMove(r.area, { clientY: 300 });
    await act(() => later(HIDE_AFTER + 10));
    expect(hidden()).toBe(true);
    // Tab into the toolbar: it shows, and stays while the focus is in it.
    act(() => screen.getByRole('button', { name: r.n.close }).focus());
    await act(() => later(HIDE_AFTER * 2));
    expect(hidden()).toBe(false);
    act(() => r.area.focus());
    await act(() => later(HIDE_AFTER + 10));
    expect(hidden()).toBe(true);
    // A turn from the page box gives the keyboard to the page, and the toolbar goes all the same.
    act(() => r.box.focus());
    await act(() => later(0));
    expect(hidden()).toBe(false);
    fireEvent.keyDown(r.box, { key: 'PageDown' });
    await act(() => later(0));
    expect([pageNumber(), document.activeElement?.getAttribute('role')]).toEqual([2, 'region']);
    await act(() => later(HIDE_AFTER + 10));
    expect(hidden()).toBe(true);
    // Out of full screen it always shows.
    fireEvent.keyDown(r.area, { key: 'F11' });
    await act(() => later(0));
    expect(hidden()).toBe(false);
  });
});

describe('the key list', () => {
  it.each<[Lang, string, 'key' | 'button']>([
    ['en', 'F1', 'key'],
    ['fa', '?', 'key'],
    ['fa', '؟', 'key'],
    ['en', '', 'button'],
    ['fa', '', 'button'],
  ])('%s: opens with %j %s as a modal dialog, keeps the keys to itself and closes with Escape', async (lang, key, how) => {
    const r = await openReader(lang);
    const opener = screen.getByRole('button', { name: r.n.help });
    opener.focus();
    if (how === 'key') fireEvent.keyDown(opener, { key });
    else fireEvent.click(opener);
    const dialog = (await screen.findByRole('dialog', { name: r.n.help })) as HTMLDialogElement;
    expect(dialog.open).toBe(true);
    // The button that has the keyboard is described by the rows, each key a word.
    const close = screen.getByRole('button', { name: r.n.closeHelp });
    expect(document.activeElement).toBe(close);
    const rows = document.getElementById(close.getAttribute('aria-describedby')!)!.textContent;
    // Persian reads leftwards: its first arrow for the next page points left.
    expect(rows).toContain(lang === 'en' ? 'PageDown PageUp → ←' : 'PageDown PageUp ← →');
    expect(rows).toContain(lang === 'en' ? 'Show this list' : 'نمایش این فهرست');
    fireEvent.keyDown(document.activeElement!, { key: 'PageDown' });
    await flush();
    expect(counter()).toBe('1 / 40');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(opener);
    fireEvent.keyDown(opener, { key: 'PageDown' });
    await waitFor(() => expect(counter()).toBe('2 / 40'));
  });

  it('? typed into the page box is the box\'s', async () => {
    const r = await openReader();
    expect(fireEvent.keyDown(r.box, { key: '?' })).toBe(true);
    await flush();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
