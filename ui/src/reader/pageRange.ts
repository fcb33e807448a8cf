/**
 * The most pages on each side of the shown page that the reader holds and fetches ahead, whatever window the
 * server allows: a window is a permission, and holding all it permits of a long document (its `window` may be
 * as large as 2³² − 1) would cost unbounded memory and requests.
 */
export const MAX_HELD_RADIUS = 8;

/** How many pages on each side of the shown page the reader holds under the window the server granted. */
export function heldRadius(grantedWindow: number): number {
  return Math.max(0, Math.min(grantedWindow, MAX_HELD_RADIUS));
}

/** True when p is a page of the document no farther than `reach` pages from m. */
export function inWindow(p: number, m: number, reach: number, pageCount: number): boolean {
  return p >= 1 && p <= pageCount && Math.abs(p - m) <= reach;
}

/**
 * Pages around m within `radius` that are not held yet, nearest first; of two at the same distance the earlier
 * page first. Only pages of the document are visited, so a huge radius or page count costs nothing.
 */
export function missingPages(m: number, radius: number, pageCount: number, held: ReadonlySet<number>): number[] {
  const pages: number[] = [];
  const first = Math.max(1, m - radius);
  const last = Math.min(pageCount, m + radius);
  for (let n = first; n <= last; n++) {
    if (!held.has(n)) pages.push(n);
  }
  return pages.sort((a, b) => Math.abs(a - m) - Math.abs(b - m) || a - b);
}

/**
 * Where to seek so that the core and the server, both serving `reach` pages on each side of their position,
 * serve the shown page m and every page in `pending` (each within `reach` of m). When all pending pages lie on
 * one side of m, the position goes as far that way as keeps m and all of them within reach: a reading in that
 * direction then needs its next seek only after `reach` more turns. Otherwise it is m itself.
 */
export function seekTarget(m: number, pending: readonly number[], reach: number, pageCount: number): number {
  if (pending.length === 0) return m;
  let lowest = Infinity;
  let highest = -Infinity;
  for (const p of pending) {
    lowest = Math.min(lowest, p);
    highest = Math.max(highest, p);
  }
  if (lowest > m) return Math.min(pageCount, m + reach, lowest + reach);
  if (highest < m) return Math.max(1, m - reach, highest - reach);
  return m;
}
