import { missingPages } from './pageRange';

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
