export interface PushRules {
  /** How far (CSS pixels) the movements of a push add up to before it counts. */
  threshold: number;
  /** Events closer together than this (ms) are one gesture. */
  gap: number;
  /** A push is forgotten after this long (ms) without events; `gap` unless given. */
  memory?: number;
}

/**
 * Wheel movements added up into a push in one direction, which counts once it reaches its threshold, and then
 * once per gesture: a push the other way starts anew, and the rest of a gesture that counted, or that was
 * spent otherwise, adds nothing.
 */
export interface WheelPush {
  /** Tells the push the time of an event; true when that event starts a new gesture. */
  at(now: number): boolean;
  /** Adds a movement; its direction (1 or -1) when the push reaches the threshold, null otherwise. */
  add(delta: number): 1 | -1 | null;
  /** Forgets the push and spends the rest of this gesture. */
  spend(): void;
  /** Forgets the push, this gesture still unspent. */
  drop(): void;
}

export function createWheelPush({ threshold, gap, memory = gap }: PushRules): WheelPush {
  let sum = 0;
  let last = -Infinity;
  let spent = false;
  return {
    at(now) {
      const idle = now - last;
      last = now;
      if (idle > memory) sum = 0;
      if (idle <= gap) return false;
      spent = false;
      return true;
    },
    add(delta) {
      if (spent) return null;
      if (sum !== 0 && Math.sign(sum) !== Math.sign(delta)) sum = 0;
      sum += delta;
      if (Math.abs(sum) < threshold) return null;
      sum = 0;
      spent = true;
      return delta > 0 ? 1 : -1;
    },
    spend() {
      sum = 0;
      spent = true;
    },
    drop() {
      sum = 0;
    },
  };
}
