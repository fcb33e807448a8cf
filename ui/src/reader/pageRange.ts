/** True when p is a page of the document no farther than `window` pages from m. */
export function inWindow(p: number, m: number, window: number, pageCount: number): boolean {
  return p >= 1 && p <= pageCount && Math.abs(p - m) <= window;
}

/** Pages around m that are not held yet, nearest first; of two at the same distance the earlier page first. */
export function missingPages(m: number, window: number, pageCount: number, held: ReadonlySet<number>): number[] {
  const pages: number[] = [];
  for (let n = m - window; n <= m + window; n++) {
    if (inWindow(n, m, window, pageCount) && !held.has(n)) pages.push(n);
  }
  return pages.sort((a, b) => Math.abs(a - m) - Math.abs(b - m) || a - b);
}
