import {
  ACROSS_RATIO,
  AXIS_DISTANCE,
  createScrollOn,
  createWheelOn,
  keyScrollOn,
  MOVEMENT_GAP,
  PUSH_MEMORY,
  TURN_PUSH,
  type Edges,
  type WheelMove,
} from './scrollOn';
import type { ScrollStep } from './pageKeys';

const middle: Edges = { atStart: false, atEnd: false };
const top: Edges = { atStart: true, atEnd: false };
const bottom: Edges = { atStart: false, atEnd: true };
// A page that fits stands at both of its edges.
const fits: Edges = { atStart: true, atEnd: true };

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
    [
      'a page that fits turns once pushed as far, in its first movement, once per movement',
      [[3, fits, 0], [60, fits, 10], [60, fits, 20], [200, fits, 30], [200, fits, 30 + later]],
      [null, null, 'next', 'hold', 'next'],
    ],
    ['a page that fits turns back as readily', [[-60, fits, 0], [-60, fits, 20]], [null, 'prev']],
    ['a touch on a page that fits does not turn it', [[2, fits, 0], [1, fits, 8], [3, fits, 16]], [null, null, null]],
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

describe('the axis of a wheel movement', () => {
  const edges = { down: middle, across: fits };
  type Event = [down: number, across: number, at: number];
  const later = MOVEMENT_GAP + 1;
  it.each<[string, Event[], ('down' | 'across' | null)[]]>([
    ['a notch down is decided at once', [[53, 0, 0]], ['down']],
    ['a notch across is decided at once', [[0, -53, 0]], ['across']],
    [
      'small events are undecided until they have gone far enough together, then the sum decides',
      [[2, 1, 0], [3, 0, 8], [4, 1, 16], [1, 0, 24]],
      [null, null, null, 'down'],
    ],
    [
      'once decided, the axis holds for the rest of the movement, whatever it turns into',
      [[20, 0, 0], [0, 30, 16], [0, 30, 32], [0, 30, 32 + later]],
      ['down', 'down', 'down', 'across'],
    ],
    ['diagonal is down', [[10, 10, 0], [10, 10, 16]], ['down', 'down']],
    ['across needs the ratio', [[5, 2 * 5 - 1, 0]], ['down']],
    ['across at the ratio', [[4, ACROSS_RATIO * 4, 0]], ['across']],
  ])('%s', (_case, events, expected) => {
    const axes: ('down' | 'across' | null)[] = [];
    const on = createWheelOn();
    for (const [down, across, at] of events) axes.push(on({ down, across }, edges, at).axis);
    expect(axes).toEqual(expected);
  });

  it('the events before the axis was decided count towards the push', () => {
    const on = createWheelOn();
    const steps: WheelMove[] = [...Array<WheelMove>(5).fill({ down: 0, across: AXIS_DISTANCE / 5 - 0.1 })];
    const edges = { down: top, across: fits };
    expect(steps.map((move, i) => on(move, edges, i * 8).on)).toEqual([null, null, null, null, null]);
    // Just past the push in all: the sum of the undecided events is in it.
    expect(on({ down: 0, across: TURN_PUSH - 5 * (AXIS_DISTANCE / 5 - 0.1) + 0.5 }, edges, 48).on).toBe('next');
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
