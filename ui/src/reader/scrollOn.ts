import type { Dir } from '../i18n/language';
import type { PageStep, ScrollStep } from './pageKeys';
import { createWheelPush } from './wheelPush';

/** How far (CSS pixels) the wheel must push on at an edge before the page turns. */
export const TURN_PUSH = 120;
/** Wheel events closer together than this (ms) are one movement. */
export const MOVEMENT_GAP = 250;
/** A push at an edge is forgotten after this long (ms) without wheel events. */
export const PUSH_MEMORY = 1500;
/** A movement's axis is decided once it has gone this far (CSS pixels, both axes together). */
export const AXIS_DISTANCE = 12;
/** A movement goes across only when it goes at least this many times as far across as down. */
export const ACROSS_RATIO = 2;

export interface Edges {
  /** Scrolled to the start (top, or the start side across). */
  atStart: boolean;
  /** Scrolled to the end (bottom, or the end side across). */
  atEnd: boolean;
}

const SLACK = 1;

export function verticalEdges(area: HTMLElement): Edges {
  const room = area.scrollHeight - area.clientHeight;
  return { atStart: area.scrollTop <= SLACK, atEnd: area.scrollTop >= room - SLACK };
}

/** Across, the start is the reading direction's: right in right-to-left, where scrollLeft runs from 0 down. */
export function horizontalEdges(area: HTMLElement, dir: Dir): Edges {
  const room = area.scrollWidth - area.clientWidth;
  const fromStart = dir === 'ltr' ? area.scrollLeft : -area.scrollLeft;
  return { atStart: fromStart <= SLACK, atEnd: fromStart >= room - SLACK };
}

/** What a wheel event does at a page's edge: turn, or nothing more in a movement that has turned (`hold`). */
export type WheelOn = PageStep | 'hold' | null;

/**
 * Scrolling on past a page with the wheel, on one axis. `delta` is the movement in the reading direction
 * (positive: on towards the end), `edges` where the page area stood before it. A movement that scrolls the page
 * and reaches its edge stops there; only a later movement, pushing on past the edge by `TURN_PUSH` in all, turns
 * the page. A page that fits stands at both edges, so there the push alone turns it: a stray touch or a finger's
 * drift never does. The rest of a movement that turned is held back (`hold`), so that it neither turns again nor
 * scrolls the new page away from where it starts.
 */
export function createScrollOn(): (delta: number, edges: Edges, now: number) => WheelOn {
  const push = createWheelPush({ threshold: TURN_PUSH, gap: MOVEMENT_GAP, memory: PUSH_MEMORY });
  let turned = false;
  return (delta, edges, now) => {
    if (push.at(now)) turned = false;
    if (turned) return 'hold';
    if (delta === 0) return null;
    const atEdge = delta > 0 ? edges.atEnd : edges.atStart;
    // A movement that scrolls the page does not push on past it.
    if (!atEdge) {
      push.spend();
      return null;
    }
    const way = push.add(delta);
    if (way === null) return null;
    turned = true;
    return way > 0 ? 'next' : 'prev';
  };
}

export type Axis = 'down' | 'across';

/** A wheel event's movement in CSS pixels: down, and across in the reading direction (positive: on). */
export type WheelMove = Record<Axis, number>;

/** What a wheel event does, and on which axis its movement counts (none yet while that is undecided). */
export interface WheelAct {
  on: WheelOn;
  axis: Axis | null;
}

/**
 * Scrolling on past a page with the wheel, both axes. A movement (events closer together than `MOVEMENT_GAP`)
 * has one axis, decided once from the sum of its first events, when they have gone `AXIS_DISTANCE`: across only
 * when they went `ACROSS_RATIO` times as far across as down, down otherwise, so that a diagonal movement or a
 * finger's drift never turns the page sideways. Until then the movement only scrolls; from then on only its
 * movement along that axis counts, and the events before count in one sum.
 */
export function createWheelOn(): (move: WheelMove, edges: Record<Axis, Edges>, now: number) => WheelAct {
  const onAxis: Record<Axis, ReturnType<typeof createScrollOn>> = { down: createScrollOn(), across: createScrollOn() };
  let last = -Infinity;
  let axis: Axis | null = null;
  let sum: WheelMove = { down: 0, across: 0 };
  return (move, edges, now) => {
    if (now - last > MOVEMENT_GAP) {
      axis = null;
      sum = { down: 0, across: 0 };
    }
    last = now;
    if (axis !== null) return { on: onAxis[axis](move[axis], edges[axis], now), axis };
    sum = { down: sum.down + move.down, across: sum.across + move.across };
    const down = Math.abs(sum.down);
    const across = Math.abs(sum.across);
    if (down + across < AXIS_DISTANCE) return { on: null, axis: null };
    axis = across >= ACROSS_RATIO * down ? 'across' : 'down';
    return { on: onAxis[axis](sum[axis], edges[axis], now), axis };
  };
}

/**
 * Scrolling on past a page with the keys: ArrowDown or Space at the bottom turns to the next page, ArrowUp or
 * Shift+Space at the top to the previous one. The press that reaches the edge only scrolls, and a held key's
 * repeats never turn, so that reaching the edge and turning stay two presses.
 */
export function keyScrollOn(step: ScrollStep, edges: Edges, repeat: boolean): PageStep | null {
  if (repeat) return null;
  if ((step === 'lineDown' || step === 'screenDown') && edges.atEnd) return 'next';
  if ((step === 'lineUp' || step === 'screenUp') && edges.atStart) return 'prev';
  return null;
}
