import { flush } from '../test/deferred';
import { createFakeCore } from '../test/fakeCore';
import { createPageWindow, type PageWindow } from './pageWindow';

/** A reader over a core in front of a strict server; every refusal of either is recorded. */
function readerOnCore(pageCount: number, window: number, serverStartsAt = 1) {
  const core = createFakeCore({ pageCount, window, serverStartsAt });
  const calls = { getPage: 0, seek: 0, close: 0 };
  const pw = createPageWindow({
    pageCount,
    window,
    fetchPage: (page, request) => (calls.getPage++, core.getPage(page, request)),
    seek: (page) => (calls.seek++, core.seek(page)),
    createUrl: () => 'blob:x',
    revokeUrl: () => undefined,
    close: async () => void calls.close++,
  });
  return { core, pw, calls };
}

function expectSettled(pw: PageWindow, window: number, pageCount: number) {
  const { current, urls, error } = pw.getSnapshot();
  expect(error).toBeNull();
  const expected = [];
  for (let p = Math.max(1, current - window); p <= Math.min(pageCount, current + window); p++) expected.push(p);
  expect([...urls.keys()].sort((a, b) => a - b)).toEqual(expected);
}

function expectNothingRefused(core: ReturnType<typeof createFakeCore>, window: number) {
  expect(core.refusals).toEqual([]);
  expect(core.server.refusals).toEqual([]);
  const outside = core.server.requests.filter((r) => r.what !== 'seek' && Math.abs(r.page - r.current) > window);
  expect(outside).toEqual([]);
}

/** A fixed pseudo-random sequence, so every run presses the same keys at the same moments. */
function randomFrom(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed / 2 ** 31;
  };
}

type Pattern = (pw: PageWindow, pageCount: number) => Promise<void>;

const times = async (n: number, step: () => Promise<void>) => {
  for (let i = 0; i < n; i++) await step();
};

/** Presses without waiting for the work they start, some microtasks apart, like a held key. */
async function burst(n: number, press: () => Promise<void>, random: () => number) {
  let last: Promise<void> = Promise.resolve();
  for (let i = 0; i < n; i++) {
    last = press();
    await flush(Math.floor(random() * 8));
  }
  await last;
}

const patterns: Array<[string, Pattern]> = [
  ['forward to the end', (pw, n) => times(n - 1, () => pw.next())],
  [
    'backward from the end',
    async (pw, n) => {
      await pw.goTo(n);
      await times(n - 1, () => pw.prev());
    },
  ],
  [
    'alternating next and previous',
    async (pw) => {
      await pw.goTo(10);
      for (let i = 0; i < 10; i++) await (i % 2 === 0 ? pw.next() : pw.prev());
      for (let i = 0; i < 10; i++) await (i % 3 === 0 ? pw.prev() : pw.next());
    },
  ],
  [
    'bursts of key repeat both ways',
    async (pw) => {
      const random = randomFrom(11);
      await burst(12, () => pw.next(), random);
      await burst(7, () => pw.prev(), random);
      await burst(15, () => pw.next(), random);
    },
  ],
  [
    'far jumps both ways',
    async (pw) => {
      await pw.goTo(25);
      await pw.next();
      await pw.goTo(4);
      await pw.prev();
      await pw.goTo(18);
    },
  ],
  [
    'jumps to the first and the last page',
    async (pw, n) => {
      await pw.goTo(n);
      await pw.prev();
      await pw.goTo(1);
      await pw.next();
      await pw.goTo(n);
    },
  ],
  [
    'zoom changes in the middle of a burst',
    async (pw) => {
      const random = randomFrom(5);
      let last: Promise<void> = Promise.resolve();
      for (let i = 0; i < 20; i++) {
        last = i === 6 ? pw.setScale(2) : i === 13 ? pw.setScale(1.5) : pw.next();
        await flush(Math.floor(random() * 10));
      }
      await last;
    },
  ],
];

describe('the reader keeps core and server in step', () => {
  const pageCount = 30;
  for (const window of [0, 1, 2, 3]) {
    it.each(patterns)(`window ${window}: %s is never refused`, async (_name, pattern) => {
      const { core, pw } = readerOnCore(pageCount, window);
      await pw.open(1);
      await pattern(pw, pageCount);
      // Queued behind everything pressed so far.
      await pw.goTo(pw.getSnapshot().current);
      expectNothingRefused(core, window);
      expectSettled(pw, window, pageCount);
      expect(core.maxCached).toBeLessThanOrEqual(2 * window + 1);
    });

    it(`window ${window}: closing in the middle of a burst is never refused and closes once, last`, async () => {
      const { core, pw, calls } = readerOnCore(pageCount, window);
      await pw.open(1);
      const random = randomFrom(3);
      for (let i = 0; i < 6; i++) {
        void pw.next();
        await flush(Math.floor(random() * 6));
      }
      const requestsBefore = core.server.requests.length;
      await pw.dispose();
      expect(calls.close).toBe(1);
      // Only what was in flight at the close may still have reached the server.
      expect(core.server.requests.length - requestsBefore).toBeLessThanOrEqual(1);
      expectNothingRefused(core, window);
    });
  }

  /**
   * Requests per turn of a steady reading, after the neighbours have settled: every turn fetches the one page
   * that came into reach and nothing twice, and a seek goes out only when that page is beyond the server's
   * window; it then moves the server as far ahead as keeps the shown page within reach, so the next `window`
   * turns need none. With window 0 the shown page itself is the page to fetch, and each needs its seek.
   */
  it.each([
    // window, forward: 100 turns, backward: 50 turns (seeks, page requests)
    [0, { seeks: 100, pages: 100 }, { seeks: 50, pages: 50 }],
    [1, { seeks: 50, pages: 100 }, { seeks: 25, pages: 50 }],
    [2, { seeks: 34, pages: 100 }, { seeks: 17, pages: 50 }],
    [3, { seeks: 25, pages: 100 }, { seeks: 13, pages: 50 }],
  ])('window %i: requests over a forward and a backward reading', async (window, forward, backward) => {
    const pageCount = 300;
    const { core, pw, calls } = readerOnCore(pageCount, window);
    const reading = async (turns: number, turn: () => Promise<void>) => {
      const before = { ...calls, server: core.server.requests.length };
      await times(turns, turn);
      const seeks = calls.seek - before.seek;
      const pages = calls.getPage - before.getPage;
      // Every call reached the server: nothing was asked that the core could have answered.
      expect(core.server.requests.length - before.server).toBe(seeks + pages);
      return { seeks, pages };
    };
    await pw.open(1);
    expect(await reading(100, () => pw.next())).toEqual(forward);
    await pw.goTo(pageCount);
    expect(await reading(50, () => pw.prev())).toEqual(backward);
    expectNothingRefused(core, window);
  });

  it.each([1, 2, 3])(
    'window %i: a zoom change costs no seek: the focused page came from the server, which is then there',
    async (window) => {
      const { core, pw } = readerOnCore(30, window);
      await pw.open(1);
      await times(4, () => pw.next());
      const before = core.server.requests.length;
      await pw.setScale(2);
      const since = core.server.requests.slice(before).map((r) => r.what);
      expect(since).toEqual(['focus', ...Array(2 * window).fill('page')]);
      expectNothingRefused(core, window);
      expectSettled(pw, window, 30);
    },
  );

  it.each([
    ['far ahead', 40, 2],
    ['just out of reach', 3, 1],
    ['far ahead, window 0', 7, 0],
  ])('a server session that starts %s: the first page is refused, and Try again recovers', async (_c, at, window) => {
    const pageCount = 60;
    const { core, pw } = readerOnCore(pageCount, window, at);
    await pw.open(1);
    expect(pw.getSnapshot().error).not.toBeNull();
    // Try again repeats the navigation to the page shown.
    await pw.goTo(pw.getSnapshot().current);
    expectSettled(pw, window, pageCount);
    expect(core.server.refusals).toHaveLength(1);
    await times(5, () => pw.next());
    expectSettled(pw, window, pageCount);
    expect(core.server.refusals).toHaveLength(1);
  });

  it('quick presses that overtake answers in flight are never refused either', async () => {
    const pageCount = 200;
    const window = 2;
    const { core, pw } = readerOnCore(pageCount, window);
    const random = randomFrom(7);
    const presses: Array<() => Promise<void>> = [
      () => pw.next(),
      () => pw.next(),
      () => pw.prev(),
      () => pw.goTo(1 + Math.floor(random() * pageCount)),
      () => pw.goTo(pw.getSnapshot().current + 3),
      () => pw.setScale([1, 1.5, 2, 3][Math.floor(random() * 4)]!),
    ];
    let last: Promise<void> = pw.open(1);
    for (let i = 0; i < 400; i++) {
      last = presses[Math.floor(random() * presses.length)]!();
      await flush(Math.floor(random() * 12));
    }
    await last;
    await pw.goTo(pw.getSnapshot().current);

    expectNothingRefused(core, window);
    expectSettled(pw, window, pageCount);
  });
});
