import { createWheelPush } from './wheelPush';
import { ZOOM_LEVELS } from './zoomLevels';

export type ZoomStep = 'in' | 'out' | 'reset';

/**
 * The zoom step of a key pressed with Control: plus (or equals, its unshifted key), minus and 0. The key's
 * position decides when the layout gives another character (a Persian layout types ۰ for 0).
 */
export function zoomStepFor(key: string, code: string): ZoomStep | null {
  switch (key) {
    case '+':
    case '=':
      return 'in';
    case '-':
    case '_':
      return 'out';
    case '0':
      return 'reset';
  }
  switch (code) {
    case 'Equal':
    case 'NumpadAdd':
      return 'in';
    case 'Minus':
    case 'NumpadSubtract':
      return 'out';
    case 'Digit0':
    case 'Numpad0':
      return 'reset';
    default:
      return null;
  }
}

/** The level one step away from `scale`, or null when there is none (at either end, or already at 100%). */
export function steppedLevel(scale: number, step: ZoomStep): number | null {
  if (step === 'reset') return scale === 1 ? null : 1;
  const levels: readonly number[] = ZOOM_LEVELS;
  const at = levels.indexOf(scale);
  return levels[step === 'in' ? at + 1 : at - 1] ?? null;
}

/** A single wheel event at least this far (in CSS pixels) is one notch of a wheel with notches. */
export const WHEEL_NOTCH = 30;
/** Wheel events closer together than this (ms) belong to one gesture. */
export const GESTURE_GAP = 200;

/**
 * Turns Control+wheel events into zoom steps: every notch of a wheel is one step; the small movements of a
 * touchpad add up until they make a notch, and the rest of that gesture then does nothing more.
 * Returns 'in' for a movement up (away from the user), as desktop programs do.
 */
export function createWheelZoom(): (deltaY: number, now: number) => ZoomStep | null {
  const push = createWheelPush({ threshold: WHEEL_NOTCH, gap: GESTURE_GAP });
  return (deltaY, now) => {
    push.at(now);
    if (deltaY === 0) return null;
    const step: ZoomStep = deltaY < 0 ? 'in' : 'out';
    // A notch is a step of its own, even within a gesture that has made one.
    if (Math.abs(deltaY) >= WHEEL_NOTCH) {
      push.drop();
      return step;
    }
    return push.add(deltaY) === null ? null : step;
  };
}
