import { flush } from '../test/deferred';
import { createFakeCore } from '../test/fakeCore';
import { createPageWindow, type PageWindow } from './pageWindow';

/** A reader over a core that enforces its page window rule; every refusal is recorded. */
function readerOnCore(pageCount: number, window: number) {
  const core = createFakeCore({ pageCount, window });
  const pw = createPageWindow({
    pageCount,
    window,
    fetchPage: (page, request) => core.getPage(page, request),
    seek: (page) => core.seek(page),
    createUrl: () => 'blob:x',
    revokeUrl: () => undefined,
    close: async () => undefined,
  });
  return { core, pw };
}

function expectSettled(pw: PageWindow, window: number, pageCount: number) {
  const { current, urls, error } = pw.getSnapshot();
  expect(error).toBeNull();
  const expected = [];
  for (let p = Math.max(1, current - window); p <= Math.min(pageCount, current + window); p++) expected.push(p);
  expect([...urls.keys()].sort((a, b) => a - b)).toEqual(expected);
}

describe('keeping the reader in step with the core', () => {
  it.each([0, 1, 2, 3])('window %i: reading forward and back, with jumps and zoom changes, is never refused', async (window) => {
    const pageCount = 120;
    const { core, pw } = readerOnCore(pageCount, window);
    const act = async (step: Promise<void>) => {
      await step;
      expectSettled(pw, window, pageCount);
    };

    await act(pw.open(1));
    for (let i = 0; i < 40; i++) await act(pw.next());
    await act(pw.setScale(2));
    for (let i = 0; i < 25; i++) await act(pw.prev());
    await act(pw.goTo(100));
    for (let i = 0; i < 30; i++) await act(pw.next());
    await act(pw.goTo(pw.getSnapshot().current - window));
    await act(pw.setScale(1.5));
    await act(pw.goTo(pw.getSnapshot().current + window + 1));
    for (let i = 0; i < 10; i++) await act(pw.prev());
    await act(pw.goTo(1));
    await act(pw.setScale(1));
    for (let i = 0; i < 8; i++) await act(pw.next());

    expect(core.refusals).toEqual([]);
    expect(core.maxCached).toBeLessThanOrEqual(2 * window + 1);
  });

  it('moving onto held pages costs no server request for the page itself', async () => {
    const { core, pw } = readerOnCore(50, 2);
    await pw.open(1);
    const before = core.serverRequests;
    await pw.next();
    // Page 2 was held: only its newly missing neighbour (4) comes from the server.
    expect(core.serverRequests - before).toBe(1);
    expect(core.current).toBe(2);
  });

  it('quick presses that overtake answers in flight are never refused either', async () => {
    const pageCount = 200;
    const window = 2;
    const { core, pw } = readerOnCore(pageCount, window);
    // A fixed pseudo-random sequence of presses, each after a varying share of the work in flight.
    let seed = 7;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed / 2 ** 31;
    };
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
    // Queued behind everything pressed so far.
    await pw.goTo(pw.getSnapshot().current);

    expect(core.refusals).toEqual([]);
    expectSettled(pw, window, pageCount);
  });
});
