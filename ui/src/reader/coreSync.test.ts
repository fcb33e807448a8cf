import type { PageBytes } from '../bridge/types';
import { flush } from '../test/deferred';
import { createFakeCore, webpLabel, type FakeCore } from '../test/fakeCore';
import { heldRadius } from './pageRange';
import { createPageQueue, type PageQueue } from './pageQueue';

/** What one call of the core answered: a page's bytes (by their label), null (a seek, a close), or a failure. */
type Answer = { bytes: string } | { failure: string } | null;

/**
 * One call the reader made, as the reading table keeps it: the command and its arguments as the bridge sends
 * them, the answer, what reached the server meanwhile, and the core's current page and held pages afterwards.
 */
interface Step {
  call: 'get_page' | 'seek' | 'close_session';
  args: Record<string, number | boolean>;
  answer: Answer;
  server: string[];
  at: number | null;
  held: string;
}

/** Pages as ascending runs: "1-3, 5". */
function runs(pages: readonly number[]): string {
  const out: string[] = [];
  for (let i = 0; i < pages.length; ) {
    let j = i;
    while (j + 1 < pages.length && pages[j + 1] === pages[j]! + 1) j++;
    out.push(i === j ? `${pages[i]}` : `${pages[i]}-${pages[j]}`);
    i = j + 1;
  }
  return out.join(', ');
}

/**
 * A reader over a core in front of a strict server; every refusal of either is recorded, and so is every call
 * the reader makes, with what came of it.
 */
function readerOnCore(pageCount: number, window: number, serverStartsAt = 1) {
  const core = createFakeCore({ pageCount, window, serverStartsAt });
  const steps: Step[] = [];
  let inFlight = 0;
  let overlapped = false;

  async function record<T>(call: Step['call'], args: Step['args'], send: () => Promise<T>): Promise<T> {
    if (inFlight++ > 0) overlapped = true;
    const seen = core.server.requests.length;
    let answer: Answer = null;
    try {
      const value = await send();
      if (value instanceof Uint8Array) answer = { bytes: webpLabel(value) ?? 'not a page' };
      return value;
    } catch (reason) {
      answer = { failure: (reason as Error).message };
      throw reason;
    } finally {
      inFlight--;
      const server = core.server.requests.slice(seen).map((r) => r.text);
      steps.push({ call, args, answer, server, at: core.current, held: runs(core.held) });
    }
  }

  const pw = createPageQueue({
    pageCount,
    grantedWindow: window,
    bridge: {
      getPage: (page, request) =>
        record<PageBytes>('get_page', { page, focus: request.focus, scale: request.scale }, () =>
          core.getPage(page, request),
        ),
      seek: (page) => record('seek', { page }, () => core.seek(page)),
      closeSession: () => record('close_session', {}, () => core.close()),
    },
    createUrl: () => 'blob:x',
    revokeUrl: () => undefined,
  });
  const calls = (call: Step['call']) => steps.filter((s) => s.call === call).length;
  /** How many calls had started when the reader was disposed. */
  let startedBeforeDispose = 0;
  const reader: PageQueue = {
    ...pw,
    dispose: () => {
      startedBeforeDispose = steps.length + inFlight;
      return pw.dispose();
    },
  };
  return {
    core,
    pw: reader,
    steps,
    calls,
    overlapped: () => overlapped,
    startedBeforeDispose: () => startedBeforeDispose,
  };
}

function expectSettled(pw: PageQueue, window: number, pageCount: number) {
  const { current, urls, error } = pw.getSnapshot();
  expect(error).toBeNull();
  const radius = heldRadius(window);
  const expected = [];
  for (let p = Math.max(1, current - radius); p <= Math.min(pageCount, current + radius); p++) expected.push(p);
  expect([...urls.keys()].sort((a, b) => a - b)).toEqual(expected);
}

function expectNothingRefused(core: FakeCore, window: number) {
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

interface Pattern {
  name: string;
  run(pw: PageQueue, pageCount: number): Promise<void>;
  /** Where the server's session starts: elsewhere than page 1 for a server that resumes a reader's session. */
  serverStartsAt?: number;
  /** The pattern ends by closing the reader. */
  closes?: boolean;
}

/** The reading patterns of the reading table, each run at every window of WINDOWS. */
const patterns: Pattern[] = [
  { name: 'forward to the end', run: (pw, n) => times(n - 1, () => pw.next().done) },
  {
    name: 'backward from the end',
    run: async (pw, n) => {
      await pw.goTo(n);
      await times(n - 1, () => pw.prev().done);
    },
  },
  {
    name: 'alternating next and previous',
    run: async (pw) => {
      await pw.goTo(10);
      for (let i = 0; i < 10; i++) await (i % 2 === 0 ? pw.next().done : pw.prev().done);
      for (let i = 0; i < 10; i++) await (i % 3 === 0 ? pw.prev().done : pw.next().done);
    },
  },
  {
    name: 'bursts of key repeat both ways',
    run: async (pw) => {
      const random = randomFrom(11);
      await burst(12, () => pw.next().done, random);
      await burst(7, () => pw.prev().done, random);
      await burst(15, () => pw.next().done, random);
    },
  },
  {
    name: 'far jumps both ways',
    run: async (pw) => {
      await pw.goTo(25);
      await pw.next().done;
      await pw.goTo(4);
      await pw.prev().done;
      await pw.goTo(18);
    },
  },
  {
    name: 'jumps to the first and the last page',
    run: async (pw, n) => {
      await pw.goTo(n);
      await pw.prev().done;
      await pw.goTo(1);
      await pw.next().done;
      await pw.goTo(n);
    },
  },
  {
    name: 'zoom changes in the middle of a burst',
    run: async (pw) => {
      const random = randomFrom(5);
      let last: Promise<void> = Promise.resolve();
      for (let i = 0; i < 20; i++) {
        last = i === 6 ? pw.setScale(2) : i === 13 ? pw.setScale(1.5) : pw.next().done;
        await flush(Math.floor(random() * 10));
      }
      await last;
    },
  },
  {
    name: 'a server session resumed at page 20, Try again, then forward',
    serverStartsAt: 20,
    run: async (pw) => {
      // Try again repeats the navigation to the page shown.
      await pw.goTo(pw.getSnapshot().current);
      await times(5, () => pw.next().done);
    },
  },
  {
    name: 'closing in the middle of a burst',
    closes: true,
    run: async (pw) => {
      const random = randomFrom(3);
      for (let i = 0; i < 6; i++) {
        pw.next();
        await flush(Math.floor(random() * 6));
      }
      await pw.dispose();
    },
  },
];

/** The server's windows of the reading table: small ones, the reader's own reach and past it, the largest. */
const WINDOWS = [0, 1, 2, 3, 8, 9, 2 ** 32 - 1];
const PAGE_COUNT = 30;

async function read(pattern: Pattern, window: number) {
  const reader = readerOnCore(PAGE_COUNT, window, pattern.serverStartsAt);
  await reader.pw.open(1);
  await pattern.run(reader.pw, PAGE_COUNT);
  // Queued behind everything pressed so far.
  if (!pattern.closes) await reader.pw.goTo(reader.pw.getSnapshot().current);
  return reader;
}

const cases = patterns.flatMap((pattern) => WINDOWS.map((window) => ({ pattern, window })));

/**
 * The reading table as the C++ test of the real core reads it (app/tests/commands/reading_table_test.cpp): per
 * pattern and window, every call the reader made and what must come of it. One step per line, so that a change
 * shows as the steps it changes.
 */
async function readingTable(): Promise<string> {
  const readings: string[] = [];
  for (const { pattern, window } of cases) {
    const { steps } = await read(pattern, window);
    const head = JSON.stringify({
      pattern: pattern.name,
      window,
      pageCount: PAGE_COUNT,
      serverStartsAt: pattern.serverStartsAt ?? 1,
    });
    const lines = steps.map((s) => `      ${JSON.stringify(s)}`).join(',\n');
    readings.push(`    ${head.slice(0, -1)}, "steps": [\n${lines}\n    ]}`);
  }
  const about =
    'Calls the reader makes on a core in front of a server that keeps its page window strictly, per reading ' +
    'pattern and window, with what each call answers ({"bytes": label} for a page whose body is webpPage(label) ' +
    'of ui/src/test/fakeCore.ts), the requests that reach the server during it, and afterwards the core\'s current ' +
    'page ("at", null once closed) and the pages it holds ("held"). The interface tests write it against the fake ' +
    'core (npx vitest run -u src/reader/coreSync.test.ts); the C++ tests replay it against the real core.';
  return `{\n  "about": ${JSON.stringify(about)},\n  "readings": [\n${readings.join(',\n')}\n  ]\n}\n`;
}

describe('the reading table', () => {
  it.each(cases.map(({ pattern, window }) => [pattern.name, window, pattern] as const))(
    '%s at window %d: never refused, settled, nothing held beyond reach',
    async (_name, window, pattern) => {
      const { core, pw, steps, calls, overlapped, startedBeforeDispose } = await read(pattern, window);
      expect(overlapped()).toBe(false);
      expect(core.maxCached).toBeLessThanOrEqual(2 * heldRadius(window) + 1);
      if (pattern.closes) {
        expect(calls('close_session')).toBe(1);
        expect(steps.at(-1)!.call).toBe('close_session');
        // Nothing starts after the close but what was in flight; the close comes after it.
        expect(steps.length - 1 - startedBeforeDispose()).toBe(0);
        expectNothingRefused(core, window);
        return;
      }
      if (pattern.serverStartsAt !== undefined && Math.abs(pattern.serverStartsAt - 1) > window) {
        // The first page is refused, and Try again recovers with one seek.
        expect(core.server.refusals).toHaveLength(1);
      } else {
        expectNothingRefused(core, window);
      }
      expectSettled(pw, window, PAGE_COUNT);
    },
  );

  it('is the file that the real core is held to', async () => {
    await expect(await readingTable()).toMatchFileSnapshot('./readingTable.json');
  });
});

describe('the reader keeps core and server in step', () => {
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
    // The reader looks no farther than 8 pages ahead however far the server lets it, so each turn still
    // fetches one page; the server's window only spaces the seeks, and the largest needs none.
    [8, { seeks: 12, pages: 100 }, { seeks: 6, pages: 50 }],
    [9, { seeks: 10, pages: 100 }, { seeks: 5, pages: 50 }],
    [2 ** 32 - 1, { seeks: 0, pages: 100 }, { seeks: 0, pages: 50 }],
  ])('window %i: requests over a forward and a backward reading', async (window, forward, backward) => {
    const pageCount = 300;
    const { core, pw, calls } = readerOnCore(pageCount, window);
    const reading = async (turns: number, turn: () => Promise<void>) => {
      const before = { seek: calls('seek'), getPage: calls('get_page'), server: core.server.requests.length };
      await times(turns, turn);
      const seeks = calls('seek') - before.seek;
      const pages = calls('get_page') - before.getPage;
      // Every call reached the server: nothing was asked that the core could have answered.
      expect(core.server.requests.length - before.server).toBe(seeks + pages);
      return { seeks, pages };
    };
    await pw.open(1);
    expect(await reading(100, () => pw.next().done)).toEqual(forward);
    await pw.goTo(pageCount);
    expect(await reading(50, () => pw.prev().done)).toEqual(backward);
    expectNothingRefused(core, window);
  });

  it.each([1, 2, 3])(
    'window %i: a zoom change costs no seek: the focused page came from the server, which is then there',
    async (window) => {
      const { core, pw } = readerOnCore(30, window);
      await pw.open(1);
      await times(4, () => pw.next().done);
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
    await times(5, () => pw.next().done);
    expectSettled(pw, window, pageCount);
    expect(core.server.refusals).toHaveLength(1);
  });

  it('quick presses that overtake answers in flight are never refused either', async () => {
    const pageCount = 200;
    const window = 2;
    const { core, pw } = readerOnCore(pageCount, window);
    const random = randomFrom(7);
    const presses: Array<() => Promise<void>> = [
      () => pw.next().done,
      () => pw.next().done,
      () => pw.prev().done,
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
