import { heldRadius, MAX_HELD_RADIUS, missingPages, seekTarget } from './pageRange';

describe('missingPages', () => {
  it.each([
    ['nothing held', 10, 2, 100, [], [10, 9, 11, 8, 12]],
    ['some held', 10, 2, 100, [9, 10], [11, 8, 12]],
    ['first page', 1, 2, 100, [], [1, 2, 3]],
    ['last page', 100, 2, 100, [], [100, 99, 98]],
    ['short document', 2, 3, 3, [], [2, 1, 3]],
    ['window 0', 5, 0, 9, [], [5]],
    ['all held', 5, 1, 9, [4, 5, 6], []],
    ['held pages outside the window are ignored', 5, 1, 9, [1, 9], [5, 4, 6]],
  ])('%s: around %i with window %i of %i pages', (_case, m, window, pageCount, held, expected) => {
    expect(missingPages(m, window, pageCount, new Set(held))).toEqual(expected);
  });
});

describe('server numbers at their extremes', () => {
  const big = 2 ** 32 - 1;
  // The server's window and page count are unsigned 32-bit values; planning visits only what the reader
  // holds, so each case answers at once (a loop over the window itself would run for minutes).
  it.each([
    // window, page count, shown page, pages planned
    [0, 12, 1, [1]],
    [1, 1, 1, [1]],
    [12, 12, 1, [1, 2, 3, 4, 5, 6, 7, 8, 9]],
    [2 ** 31, 12, 6, [6, 5, 7, 4, 8, 3, 9, 2, 10, 1, 11, 12]],
    [big, 12, 12, [12, 11, 10, 9, 8, 7, 6, 5, 4]],
    [big, 0, 1, []],
    [big, big, big, [big, big - 1, big - 2, big - 3, big - 4, big - 5, big - 6, big - 7, big - 8]],
    [2 ** 31, big, 2 ** 31, [2 ** 31, 2 ** 31 - 1, 2 ** 31 + 1]],
  ])('window %i, %i pages, at page %i', (window, pageCount, m, expected) => {
    const planned = missingPages(m, heldRadius(window), pageCount, new Set());
    expect(planned.slice(0, expected.length)).toEqual(expected);
    expect(planned.length).toBeLessThanOrEqual(2 * MAX_HELD_RADIUS + 1);
    expect(planned.every((p) => p >= 1 && p <= pageCount)).toBe(true);
  });

  it.each([
    [0, 0],
    [1, 1],
    [MAX_HELD_RADIUS, MAX_HELD_RADIUS],
    [2 ** 31, MAX_HELD_RADIUS],
    [big, MAX_HELD_RADIUS],
  ])('a window of %i holds %i pages on each side', (window, radius) => {
    expect(heldRadius(window)).toBe(radius);
  });
});

describe('seekTarget', () => {
  it.each([
    ['reading forward: as far ahead as keeps the shown page in reach', 10, [12], 2, 100, 12],
    ['reading forward, window 3', 10, [13], 3, 100, 13],
    ['reading backward', 10, [8], 2, 100, 8],
    ['pages on both sides: the shown page', 10, [9, 11, 8, 12], 2, 100, 10],
    ['the shown page itself is pending', 10, [10, 11], 2, 100, 10],
    ['not past the last page', 99, [100], 2, 100, 100],
    ['not before the first page', 2, [1], 3, 100, 1],
    ['every pending page stays in reach', 10, [11, 12], 2, 100, 12],
    ['nothing pending', 10, [], 2, 100, 10],
    ['huge window at the end', 2 ** 32 - 2, [2 ** 32 - 1], 2 ** 32 - 1, 2 ** 32 - 1, 2 ** 32 - 1],
  ])('%s', (_case, m, pending, window, pageCount, target) => {
    expect(seekTarget(m, pending, window, pageCount)).toBe(target);
    for (const p of [m, ...pending]) expect(Math.abs(p - target)).toBeLessThanOrEqual(window);
  });
});

describe('seekTarget under the window a server granted', () => {
  it.each<[string, number, number, number[], number]>([
    ['reading forwards: as far ahead as keeps the shown page in reach', 3, 3, [4, 5], 6],
    ['reading backwards: as far back', 3, 50, [49, 48], 47],
    ['pages on both sides: the shown page itself', 3, 50, [49, 51], 50],
    ['nothing pending: the shown page', 3, 50, [], 50],
    ['near the end: no farther than the last page', 3, 99, [100], 100],
    ['a huge window goes no farther than the held radius', 2 ** 32 - 1, 50, [51, 58], 58],
  ])('%s', (_case, grantedWindow, shown, pending, target) => {
    expect(seekTarget(shown, pending, heldRadius(grantedWindow), 100)).toBe(target);
  });
});
