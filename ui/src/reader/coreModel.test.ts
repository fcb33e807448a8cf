import { createCoreModel, type CoreModelState } from './coreModel';

type Step = ['fetch', number] | ['focus', number] | ['fetch', number, 'at', number] | ['seek', number] | ['fail'];

function after(window: number, steps: readonly Step[], pageCount = 100) {
  const model = createCoreModel(window, pageCount);
  for (const step of steps) {
    if (step[0] === 'fetch') model.fetched(step[1], false, step.length === 4 ? step[3] : 1);
    else if (step[0] === 'focus') model.fetched(step[1], true, 1);
    else if (step[0] === 'seek') model.sought(step[1]);
    else model.lost();
  }
  return model;
}

const state = (anchor: number | null, serverAt: number | null, coreMayHold: number[], coreScale = 1) =>
  ({ anchor, serverAt, coreMayHold, coreScale }) satisfies CoreModelState;

describe('what the core and the server hold', () => {
  it.each<[string, number, Step[], CoreModelState]>([
    ['after an open both stand on page 1, holding nothing', 2, [], state(1, 1, [])],
    ['a focused fetch of a page the core lacks moves both', 2, [['focus', 1], ['focus', 3]], state(3, 3, [1, 3])],
    ['a page fetched ahead moves neither', 2, [['focus', 1], ['fetch', 3]], state(1, 1, [1, 3])],
    [
      'a focused fetch of a page the core holds moves the core alone: the server is then not known',
      2,
      [['focus', 1], ['fetch', 2], ['focus', 2]],
      state(2, null, [1, 2]),
    ],
    [
      'a focused fetch of a held page where the server already stands keeps it known',
      2,
      [['focus', 1], ['seek', 2], ['fetch', 2], ['focus', 2]],
      state(2, 2, [1, 2]),
    ],
    [
      'moving drops what the core would drop: pages beyond the held radius',
      2,
      [['focus', 1], ['fetch', 2], ['fetch', 3], ['seek', 5]],
      state(5, 5, [3]),
    ],
    [
      'under a huge window the core still holds no more than 8 pages on each side',
      2 ** 32 - 1,
      [['focus', 1], ['fetch', 9], ['seek', 40], ['fetch', 48], ['focus', 20]],
      state(20, 20, [20]),
    ],
    ['a failed call loses both positions', 2, [['focus', 1], ['fail']], state(null, null, [1])],
    [
      'while lost, what is fetched may be held; a seek finds both again',
      2,
      [['fail'], ['fetch', 7], ['seek', 6]],
      state(6, 6, [7]),
    ],
    [
      'a fetch at another scale empties what the core holds first',
      2,
      [['focus', 1], ['fetch', 2], ['fetch', 3, 'at', 1.5]],
      state(1, 1, [3], 1.5),
    ],
    [
      'a scale within 2^-23 of the held one is no change',
      2,
      [['focus', 1], ['fetch', 2, 'at', 1 + 2 ** -24]],
      state(1, 1, [1, 2]),
    ],
  ])('%s', (_case, window, steps, expected) => {
    expect(after(window, steps).state()).toEqual(expected);
  });
});

describe('when a seek comes first', () => {
  it.each<[string, number, Step[], number, boolean]>([
    ['a page within the window of both', 2, [], 3, true],
    ['a page beyond the window', 2, [], 4, false],
    ['a page near the core but not the server', 2, [['fetch', 3], ['focus', 3]], 5, false],
    ['a page near both after a focused fetch from the server', 2, [['focus', 3]], 5, true],
    ['any page once a call failed', 2, [['fail']], 1, false],
    ['a page outside the document', 2, [], 0, false],
    ['a far page under a huge window', 2 ** 32 - 1, [], 90, true],
  ])('%s', (_case, window, steps, page, reachable) => {
    expect(after(window, steps).reachable(page)).toBe(reachable);
  });
});
