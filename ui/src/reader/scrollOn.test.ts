import { createScrollOn, keyScrollOn, MOVEMENT_GAP, PUSH_MEMORY, TURN_PUSH, type Edges } from './scrollOn';
import type { ScrollStep } from './pageKeys';

const middle: Edges = { atStart: false, atEnd: false, fits: false };
const top: Edges = { atStart: true, atEnd: false, fits: false };
const bottom: Edges = { atStart: false, atEnd: true, fits: false };
const fits: Edges = { atStart: true, atEnd: true, fits: true };

describe('scrolling on past a page with the wheel', () => {
  type Move = [delta: number, edges: Edges, at: number];
  const later = MOVEMENT_GAP + 1;
  it.each<[string, Move[], (string | null)[]]>([
    ['pushing on at the bottom turns once the push is large enough', [[50, bottom, 0], [50, bottom, 20], [50, bottom, 40]], [null, null, 'next']],
    [
      'the rest of a movement that turned is held back, on the new page too',
      [[130, bottom, 0], [50, top, 20], [-50, top, 40], [50, top, 40 + later]],
      ['next', 'hold', 'hold', null],
    ],
    ['pushing up at the top turns back', [[-60, top, 0], [-60, top, 20]], [null, 'prev']],
    ['a single small movement at the edge does not turn', [[40, bottom, 0]], [null]],
    [
      'the movement that reaches the edge stops there, however long it goes on',
      [[50, middle, 0], [50, bottom, 20], [50, bottom, 40], [50, bottom, 60], [50, bottom, 80]],
      [null, null, null, null, null],
    ],
    [
      'a later movement at the edge turns',
      [[50, middle, 0], [50, bottom, 20], [60, bottom, 20 + later], [60, bottom, 30 + later]],
      [null, null, null, 'next'],
    ],
    ['separate notches at the edge add up', [[40, bottom, 0], [40, bottom, later], [40, bottom, 2 * later]], [null, null, 'next']],
    ['a push is forgotten after a while', [[80, bottom, 0], [80, bottom, PUSH_MEMORY + 1]], [null, null]],
    ['a push the other way starts anew', [[80, bottom, 0], [-10, bottom, 20], [80, bottom, 40]], [null, null, null]],
    ['a page that fits turns at the first movement, once per movement', [[3, fits, 0], [3, fits, 10], [3, fits, 10 + later]], ['next', 'hold', 'next']],
    ['a page that fits turns back as readily', [[-3, fits, 0]], ['prev']],
    ['scrolling within the page never turns', [[500, middle, 0], [-500, middle, later]], [null, null]],
  ])('%s', (_case, moves, expected) => {
    const on = createScrollOn();
    expect(moves.map(([delta, edges, at]) => on(delta, edges, at))).toEqual(expected);
  });

  it('the push needed is the threshold', () => {
    expect(createScrollOn()(TURN_PUSH, bottom, 0)).toBe('next');
    expect(createScrollOn()(TURN_PUSH - 1, bottom, 0)).toBeNull();
  });
});

describe('scrolling on past a page with the keys', () => {
  it.each<[ScrollStep, Edges, boolean, string | null]>([
    ['lineDown', bottom, false, 'next'],
    ['screenDown', bottom, false, 'next'],
    ['lineUp', top, false, 'prev'],
    ['screenUp', top, false, 'prev'],
    ['lineDown', fits, false, 'next'],
    ['lineUp', fits, false, 'prev'],
    ['lineDown', middle, false, null],
    ['lineDown', top, false, null],
    ['lineUp', bottom, false, null],
    // A held key only scrolls: it stops at the edge.
    ['lineDown', bottom, true, null],
    ['screenUp', top, true, null],
    // Home and End go to the page's edges and no further.
    ['bottom', bottom, false, null],
    ['top', top, false, null],
  ])('%s at %o (repeat %s) gives %s', (step, edges, repeat, expected) => {
    expect(keyScrollOn(step, edges, repeat)).toBe(expected);
  });
});
