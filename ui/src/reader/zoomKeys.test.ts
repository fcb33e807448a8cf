import { createWheelZoom, GESTURE_GAP, steppedLevel, WHEEL_NOTCH, zoomStepFor, type ZoomStep } from './zoomKeys';

describe('zoom steps', () => {
  it.each<[number, ZoomStep, number | null]>([
    [1, 'in', 1.5],
    [1.5, 'in', 2],
    [2, 'in', 3],
    [3, 'in', null],
    [3, 'out', 2],
    [1.5, 'out', 1],
    [1, 'out', null],
    [3, 'reset', 1],
    [1, 'reset', null],
  ])('from %s, %s gives %s', (scale, step, expected) => {
    expect(steppedLevel(scale, step)).toBe(expected);
  });

  it.each<[string, string, ZoomStep | null]>([
    ['+', 'Equal', 'in'],
    ['=', 'Equal', 'in'],
    ['+', 'NumpadAdd', 'in'],
    ['-', 'Minus', 'out'],
    ['-', 'NumpadSubtract', 'out'],
    ['0', 'Digit0', 'reset'],
    ['0', 'Numpad0', 'reset'],
    // A Persian layout types other characters on the same keys.
    ['۰', 'Digit0', 'reset'],
    ['=', 'Equal', 'in'],
    ['ـ', 'Minus', 'out'],
    ['1', 'Digit1', null],
    ['s', 'KeyS', null],
  ])('Control with %s (%s) is %s', (key, code, expected) => {
    expect(zoomStepFor(key, code)).toBe(expected);
  });
});

describe('Control with the wheel', () => {
  type Event = [deltaY: number, at: number];
  it.each<[string, Event[], (ZoomStep | null)[]]>([
    ['every notch of a wheel is a step, however fast', [[-53, 0], [-53, 16], [53, 32]], ['in', 'in', 'out']],
    ['a touchpad gesture is one step, however long', [[-8, 0], [-9, 10], [-9, 20], [-12, 30], [-20, 40], [-25, 50]], [null, null, null, 'in', null, null]],
    ['a second gesture after a pause is another step', [[6, 0], [26, 10], [6, 10 + GESTURE_GAP + 1], [26, 20 + GESTURE_GAP]], [null, 'out', null, 'out']],
    ['a turn of direction starts counting anew', [[-20, 0], [20, 10], [5, 20]], [null, null, null]],
    ['a sideways movement does nothing', [[0, 0]], [null]],
  ])('%s', (_case, events, expected) => {
    const wheel = createWheelZoom();
    expect(events.map(([deltaY, at]) => wheel(deltaY, at))).toEqual(expected);
  });

  it('a notch is the smallest single movement that counts on its own', () => {
    expect(createWheelZoom()(WHEEL_NOTCH, 0)).toBe('out');
    expect(createWheelZoom()(WHEEL_NOTCH - 1, 0)).toBeNull();
  });
});
