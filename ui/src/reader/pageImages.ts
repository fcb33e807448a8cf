import type { PageBytes } from '../bridge/types';

/**
 * The most bytes of page images the interface holds, whatever the window: a server may send pages of any size
 * up to the core's cap, and a window of 8 holds 17. Past it the page farthest from the one shown is let go first
 * (the one shown never), and no farther neighbour is fetched in that run. 128 MiB holds 17 pages of 7.5 MiB,
 * several times a page at 300 % as the demo server renders it (about 1 MiB).
 */
export const HELD_BYTES_BUDGET = 128 * 1024 * 1024;

export interface PageImagesDeps {
  createUrl(bytes: PageBytes): string;
  revokeUrl(url: string): void;
  /** The most bytes of page images held at once; `HELD_BYTES_BUDGET` unless a test sets it. */
  heldBudget?: number;
}

/** The address of each held page's image, each let go exactly once, within a budget of bytes. */
export interface PageImages {
  /** A copy of the held addresses by page, for a snapshot. */
  urls(): Map<number, string>;
  url(page: number): string | undefined;
  pages(): ReadonlySet<number>;
  /**
   * Holds `bytes` as the image of `page` (letting go of the one it replaces), then lets go of the pages farthest
   * from `shown` (of two as far, the one behind) until the rest fit the budget; says whether any went.
   */
  hold(page: number, bytes: PageBytes, shown: number): boolean;
  release(page: number): void;
  /** Lets go of every page that `keep` refuses; says whether any went. */
  releaseUnless(keep: (page: number) => boolean): boolean;
  releaseAll(): void;
}

export function createPageImages({ createUrl, revokeUrl, heldBudget = HELD_BYTES_BUDGET }: PageImagesDeps): PageImages {
  const held = new Map<number, string>();
  /** The byte size of each held page's image. */
  const sizes = new Map<number, number>();

  function release(page: number) {
    const url = held.get(page);
    if (url !== undefined) revokeUrl(url);
    held.delete(page);
    sizes.delete(page);
  }

  function releaseOverBudget(shown: number): boolean {
    let total = [...sizes.values()].reduce((sum, size) => sum + size, 0);
    let released = false;
    while (total > heldBudget) {
      const others = [...held.keys()].filter((p) => p !== shown);
      if (others.length === 0) break;
      const farthest = others.reduce((a, b) => {
        const [da, db] = [Math.abs(a - shown), Math.abs(b - shown)];
        return db > da || (db === da && b < a) ? b : a;
      });
      total -= sizes.get(farthest) ?? 0;
      release(farthest);
      released = true;
    }
    return released;
  }

  return {
    urls: () => new Map(held),
    url: (page) => held.get(page),
    pages: () => new Set(held.keys()),
    hold(page, bytes, shown) {
      // Sized before its address is made: making it may let go of the bytes.
      sizes.set(page, bytes.byteLength);
      const url = createUrl(bytes);
      const old = held.get(page);
      held.set(page, url);
      if (old !== undefined) revokeUrl(old);
      return releaseOverBudget(shown);
    },
    release,
    releaseUnless(keep) {
      let released = false;
      for (const page of [...held.keys()]) {
        if (!keep(page)) {
          release(page);
          released = true;
        }
      }
      return released;
    },
    releaseAll() {
      for (const url of held.values()) revokeUrl(url);
      held.clear();
      sizes.clear();
    },
  };
}
