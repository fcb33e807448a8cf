import type { PageBytes } from '../bridge/types';
import { flush } from '../test/deferred';
import { scriptedPages } from '../test/scriptedPages';
import { createPageQueue, NOT_AN_IMAGE, type PageQueue, type Turn } from './pageQueue';

function setup(options: Parameters<typeof scriptedPages>[0] = {}) {
  const core = scriptedPages(options);
  const pw = createPageQueue(core.deps);
  return { core, pw };
}

const heldPages = (pw: PageQueue) => [...pw.getSnapshot().urls.keys()].sort((a, b) => a - b);

async function opened(options: Parameters<typeof scriptedPages>[0] = {}) {
  const { core, pw } = setup(options);
  await pw.open();
  core.since();
  return { core, pw };
}

/** Opened with answers given by hand: page 1 has arrived, page 2 is in flight. */
async function fetchingPage2() {
  const { core, pw } = setup({ auto: false });
  void pw.open();
  await flush();
  core.succeed();
  await flush();
  expect(core.inFlight()).toEqual(['get 2']);
  return { core, pw };
}

describe('fetch order', () => {
  it('opening fetches the first page with focus, then its neighbours', async () => {
    const { core, pw } = setup();
    await pw.open();
    expect(core.labels()).toEqual(['get 1 focus', 'get 2', 'get 3']);
    expect(heldPages(pw)).toEqual([1, 2, 3]);
  });

  it('a far jump drops every image, seeks, then fetches the page and its neighbours nearest first', async () => {
    const { core, pw } = await opened();
    const done = pw.goTo(50);
    expect(pw.getSnapshot().current).toBe(50);
    expect(pw.getSnapshot().urls.size).toBe(0);
    expect(core.revoked).toEqual(core.created);
    await done;
    expect(core.since()).toEqual(['seek 50', 'get 50 focus', 'get 49', 'get 51', 'get 48', 'get 52']);
    expect(heldPages(pw)).toEqual([48, 49, 50, 51, 52]);
  });

  it('a near move keeps the images still in the window and fetches only what is missing', async () => {
    const { core, pw } = await opened({ grantedWindow: 3 });
    const shown = pw.getSnapshot().urls.get(3);
    await pw.goTo(3);
    // 1 to 4 are held; core and server are still on 1, where 5 is too far, so both are moved first, by a
    // seek that carries no page bytes, as far ahead as keeps page 3 in reach: from 6, pages 3 to 9 are served.
    expect(core.since()).toEqual(['seek 6', 'get 5', 'get 6']);
    expect(heldPages(pw)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(pw.getSnapshot().urls.get(3)).toBe(shown);
  });

  it('moving onto a held page makes no call when nothing around it is missing', async () => {
    const { core, pw } = await opened({ pageCount: 3 });
    await pw.goTo(3);
    await pw.prev().done;
    expect(core.since()).toEqual([]);
    expect(pw.getSnapshot().current).toBe(2);
  });

  it.each([
    ['0', 0],
    ['past the last page', 101],
    ['a fraction', 2.5],
    ['not a number', Number.NaN],
    ['negative', -3],
  ])('goTo %s changes nothing', async (_case, page) => {
    const { core, pw } = await opened();
    const before = pw.getSnapshot();
    const listener = vi.fn();
    pw.subscribe(listener);
    await pw.goTo(page);
    expect(pw.getSnapshot()).toBe(before);
    expect(listener).not.toHaveBeenCalled();
    expect(core.since()).toEqual([]);
  });

  it.each([
    ['prev on the first page', 1, (pw: PageQueue) => pw.prev().done],
    ['next on the last page', 100, (pw: PageQueue) => pw.next().done],
  ])('%s changes nothing', async (_case, page, step) => {
    const { core, pw } = await opened();
    await pw.goTo(page);
    core.since();
    const before = pw.getSnapshot();
    await step(pw);
    expect(pw.getSnapshot()).toBe(before);
    expect(core.since()).toEqual([]);
  });

  it.each<[string, number, (pw: PageQueue) => Turn, number | null]>([
    ['next', 5, (pw) => pw.next(), 6],
    ['prev', 5, (pw) => pw.prev(), 4],
    ['next on the last page', 100, (pw) => pw.next(), null],
    ['prev on the first page', 1, (pw) => pw.prev(), null],
  ])('%s from page %i says where it goes: %s', async (_case, page, step, expected) => {
    const { pw } = await opened();
    await pw.goTo(page);
    const turn = step(pw);
    expect([turn.page, pw.getSnapshot().current]).toEqual([expected, expected ?? page]);
    await turn.done;
  });

  it('a turn after disposal goes nowhere', async () => {
    const { pw } = await opened();
    await pw.dispose();
    expect(pw.next().page).toBeNull();
  });
});

describe('superseded work', () => {
  it('a neighbour waits for beforeNeighbour, and a zoom change meanwhile stops the old run before its fetch', async () => {
    const core = scriptedPages();
    let painted = () => {};
    const pw = createPageQueue({ ...core.deps, beforeNeighbour: () => new Promise<void>((r) => (painted = r)) });
    void pw.open();
    await flush();
    expect(core.since()).toEqual(['get 1 focus']);
    const zoomed = pw.setScale(2);
    painted();
    await flush();
    painted();
    await flush();
    painted();
    await zoomed;
    // Nothing was fetched at the old scale after the change; the new run fetched the shown page first.
    expect(core.since()).toEqual(['get 1 focus', 'get 2', 'get 3']);
    expect(pw.getSnapshot().scale).toBe(2);
  });

  it('two quick Next presses before the first run starts: that run does nothing', async () => {
    const { core, pw } = await opened();
    pw.next();
    await pw.next().done;
    expect(pw.getSnapshot().current).toBe(3);
    expect(core.since()).toEqual(['seek 5', 'get 4', 'get 5']);
  });

  it('two quick Next presses while the first run fetches: its answer is dropped and it stops', async () => {
    const { core, pw } = await fetchingPage2();
    pw.next();
    core.succeed();
    await flush();
    // Page 2 arrived for the superseded opening run and was dropped; the run for page 2 now fetches it.
    expect(core.inFlight()).toEqual(['get 2 focus']);
    const last = pw.next().done;
    core.succeed();
    await flush();
    expect(core.created).toHaveLength(1);
    while (core.inFlight().length > 0) {
      core.succeed();
      await flush();
    }
    await last;
    expect(pw.getSnapshot().current).toBe(3);
    // The core answered the focused 2 from its cache, so the server may still be on 1: seek before reading on.
    expect(core.labels()).toEqual(['get 1 focus', 'get 2', 'get 2 focus', 'seek 3', 'get 3 focus', 'get 2', 'get 4', 'get 5']);
    expect(heldPages(pw)).toEqual([1, 2, 3, 4, 5]);
  });

  it('a failure in a superseded run is dropped', async () => {
    const { core, pw } = setup({ auto: false });
    void pw.open();
    await flush();
    const last = pw.goTo(10);
    core.fail('Access denied');
    await flush();
    expect(pw.getSnapshot().error).toBeNull();
    while (core.inFlight().length > 0) {
      core.succeed();
      await flush();
    }
    await last;
    expect(pw.getSnapshot().error).toBeNull();
    expect(core.labels()).toEqual(['get 1 focus', 'seek 10', 'get 10 focus', 'get 9', 'get 11', 'get 8', 'get 12']);
  });

  async function answerAll(core: ReturnType<typeof scriptedPages>) {
    while (core.inFlight().length > 0) {
      core.succeed();
      await flush();
    }
  }

  it('a failed fetch of the current run shows its message and keeps what is held; retrying seeks, then fetches again', async () => {
    const { core, pw } = setup({ auto: false });
    void pw.open();
    for (const _ of ['get 1 focus', 'get 2']) {
      await flush();
      core.succeed();
    }
    await flush();
    expect(core.inFlight()).toEqual(['get 3']);
    core.fail('no such page');
    await flush();
    expect(pw.getSnapshot().error).toBe('no such page');
    expect(heldPages(pw)).toEqual([1, 2]);

    // A refusal leaves the core's and the server's position unknown: both are placed again first.
    void pw.goTo(pw.getSnapshot().current);
    expect(pw.getSnapshot().error).toBeNull();
    await flush();
    expect(core.inFlight()).toEqual(['seek 3']);
    core.succeed();
    await flush();
    expect(core.inFlight()).toEqual(['get 3']);
  });

  it.each([NOT_AN_IMAGE, 'The server sent a page larger than any page can be'])(
    'a neighbour the core refuses as "%s" ends the run without an error line; going to it says so there',
    async (refusal) => {
      const { core, pw } = setup({ auto: false, grantedWindow: 2 });
      void pw.open(10);
      for (const _ of ['seek 10', 'get 10 focus', 'get 9']) {
        await flush();
        core.succeed();
      }
      await flush();
      expect(core.inFlight()).toEqual(['get 11']);
      core.fail(refusal);
      await flush();
      // Nothing farther is asked for, and the page shown says nothing of its neighbour.
      expect([pw.getSnapshot().error, core.inFlight(), heldPages(pw)]).toEqual([null, [], [9, 10]]);
      void pw.goTo(11);
      await flush();
      expect(core.inFlight()[0]).toMatch(/^(seek|get 11 focus)/);
      while (core.inFlight()[0]?.startsWith('seek')) {
        core.succeed();
        await flush();
      }
      core.fail(refusal);
      await flush();
      expect(pw.getSnapshot().error).toBe(refusal);
    },
  );

  it('a failed seek shows its message; retrying seeks again', async () => {
    const { core, pw } = setup({ auto: false });
    void pw.open();
    await flush();
    await answerAll(core);
    void pw.goTo(50);
    await flush();
    expect(core.inFlight()).toEqual(['seek 50']);
    core.fail('Access was refused.');
    await flush();
    expect(pw.getSnapshot().error).toBe('Access was refused.');

    void pw.goTo(50);
    await flush();
    expect(core.inFlight()).toEqual(['seek 50']);
  });
});

describe('an image that does not decode', () => {
  it.each<[string, number, string | null, number[]]>([
    ['the page shown: its bytes go, the error line says so', 1, NOT_AN_IMAGE, [2, 3]],
    ['a neighbour: its bytes go, quietly', 2, null, [1, 3]],
  ])('%s; going to it again fetches it anew', async (_case, page, error, heldAfter) => {
    const { core, pw } = await opened();
    const url = pw.getSnapshot().urls.get(page)!;
    pw.imageFailed(page, url);
    expect([pw.getSnapshot().error, heldPages(pw), core.revoked]).toEqual([error, heldAfter, [url]]);
    // The core is asked again, that page first.
    await pw.goTo(page);
    expect(core.since()[0]).toBe(`get ${page} focus`);
    expect(pw.getSnapshot().error).toBeNull();
    expect(pw.getSnapshot().urls.get(page)).not.toBe(url);
  });

  it('an address already let go or replaced, or a report after disposal, changes nothing', async () => {
    const { core, pw } = await opened();
    const first = pw.getSnapshot().urls.get(1)!;
    await pw.setScale(2);
    const snapshot = pw.getSnapshot();
    pw.imageFailed(1, first);
    pw.imageFailed(2, first);
    expect(pw.getSnapshot()).toBe(snapshot);
    await pw.dispose();
    const revoked = [...core.revoked];
    pw.imageFailed(1, snapshot.urls.get(1)!);
    expect([core.revoked, pw.getSnapshot().error]).toEqual([revoked, null]);
  });
});

describe('zoom', () => {
  it('another level drops every image, then fetches the current page at that level before its neighbours', async () => {
    const { core, pw } = await opened();
    await pw.goTo(10);
    core.since();
    const createdBefore = [...core.created];
    const done = pw.setScale(1.5);
    expect(pw.getSnapshot().scale).toBe(1.5);
    expect(pw.getSnapshot().urls.size).toBe(0);
    expect(core.revoked).toEqual(expect.arrayContaining(createdBefore));
    await done;
    expect(core.since()).toEqual(['get 10 focus', 'get 9', 'get 11', 'get 8', 'get 12']);
    expect(core.calls.slice(-5).map((c) => c.scale)).toEqual([1.5, 1.5, 1.5, 1.5, 1.5]);
  });

  it('the level already chosen does nothing', async () => {
    const { core, pw } = await opened();
    const listener = vi.fn();
    pw.subscribe(listener);
    await pw.setScale(1);
    expect(listener).not.toHaveBeenCalled();
    expect(core.since()).toEqual([]);
  });
});

describe('dispose', () => {
  it('waits for the fetch in flight, drops its answer, then closes the session', async () => {
    const { core, pw } = await fetchingPage2();

    let finished = false;
    const disposal = pw.dispose().then(() => (finished = true));
    expect(pw.getSnapshot().urls.size).toBe(0);
    expect(core.revoked).toEqual(core.created);
    await flush();
    expect(core.labels()).not.toContain('close');
    expect(finished).toBe(false);

    core.succeed();
    await disposal;
    expect(core.labels().slice(-2)).toEqual(['get 2', 'close']);
    expect(core.created).toHaveLength(1);
  });

  it('ignores a failing close, closes once, and leaves every later operation without effect', async () => {
    const { core, pw } = await opened();
    core.failClose();
    await expect(pw.dispose()).resolves.toBeUndefined();
    await pw.dispose();
    await pw.goTo(5);
    await pw.next().done;
    await pw.setScale(2);
    expect(core.since()).toEqual(['close']);
    expect(pw.getSnapshot().urls.size).toBe(0);
  });
});

describe('held images', () => {
  it('stay within 2 × window + 1, and every address made is released exactly once', async () => {
    const { core, pw } = await opened({ pageCount: 60, grantedWindow: 2 });
    const live = () => core.created.filter((url) => !core.revoked.includes(url)).sort();
    const steps: Array<(w: PageQueue) => Promise<void>> = [
      ...Array.from({ length: 12 }, () => (w: PageQueue) => w.next().done),
      (w) => w.goTo(40),
      (w) => w.setScale(2),
      ...Array.from({ length: 6 }, () => (w: PageQueue) => w.prev().done),
      (w) => w.goTo(60),
      (w) => w.setScale(1),
      (w) => w.goTo(1),
    ];
    for (const step of steps) {
      await step(pw);
      const { urls } = pw.getSnapshot();
      expect(urls.size).toBeLessThanOrEqual(5);
      expect(live()).toEqual([...urls.values()].sort());
    }
    await pw.dispose();
    expect(new Set(core.revoked).size).toBe(core.revoked.length);
    expect([...core.revoked].sort()).toEqual([...core.created].sort());
  });
});

describe('the held bytes budget', () => {
  it('lets go of the farthest page first, the one behind of two as far, and fetches nothing farther', async () => {
    // Pages of 40 bytes under a budget of 100: two fit, a third does not.
    const { core, pw } = setup({ grantedWindow: 2, pageSize: () => 40, heldBudget: 100 });
    await pw.open(10);
    // 10, then 9 (80 bytes), then 11 would make 120: 9 goes (behind, as far as 11), and 8 and 12 are not asked.
    expect(core.labels()).toEqual(['seek 10', 'get 10 focus', 'get 9', 'get 11']);
    expect(heldPages(pw)).toEqual([10, 11]);
    expect(core.revoked).toHaveLength(1);
  });

  it('never lets go of the page shown, however large', async () => {
    const { pw } = setup({ grantedWindow: 2, pageSize: (page) => (page === 1 ? 500 : 10), heldBudget: 100 });
    await pw.open();
    expect(heldPages(pw)).toEqual([1]);
    await pw.goTo(2);
    // 1 is now a neighbour over the budget with 2: it goes, and 3 and 4 fit beside 2.
    expect(heldPages(pw)).toEqual([2, 3, 4]);
  });

  it('counts a page by its bytes as they came, though making its address lets go of them', async () => {
    const core = scriptedPages({ grantedWindow: 2, pageSize: () => 40, heldBudget: 100 });
    const pw = createPageQueue({
      ...core.deps,
      createUrl: (bytes: PageBytes) => {
        const url = core.deps.createUrl(bytes);
        structuredClone(bytes.buffer, { transfer: [bytes.buffer] });
        return url;
      },
    });
    await pw.open(10);
    expect(heldPages(pw)).toEqual([10, 11]);
  });

  it('holds every page of the window when they fit', async () => {
    const { pw } = setup({ grantedWindow: 2, pageSize: () => 20, heldBudget: 100 });
    await pw.open(10);
    expect(heldPages(pw)).toEqual([8, 9, 10, 11, 12]);
  });
});
