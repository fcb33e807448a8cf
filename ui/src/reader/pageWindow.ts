import { failureMessage } from '../bridge/failure';
import type { PageBytes, PageRequest } from '../bridge/types';
import { createCoreHold } from './coreHold';
import { heldRadius, inWindow, missingPages } from './pageRange';

export interface PageWindowDeps {
  pageCount: number;
  /** The server's window: pages farther than this from its position (and the core's) are refused. */
  window: number;
  fetchPage(page: number, request: PageRequest): Promise<PageBytes>;
  /** Waited for before each neighbour's fetch (never the shown page's); a run superseded meanwhile stops. */
  beforeNeighbour?(): Promise<void>;
  seek(page: number): Promise<void>;
  createUrl(bytes: PageBytes): string;
  revokeUrl(url: string): void;
  close(): Promise<void>;
  /** The most bytes of page images held at once; `HELD_BYTES_BUDGET` unless a test sets it. */
  heldBudget?: number;
}

/**
 * The most bytes of page images the interface holds, whatever the window: a server may send pages of any size
 * up to the core's cap, and a window of 8 holds 17. Past it the page farthest from the one shown is let go first
 * (the one shown never), and no farther neighbour is fetched in that run. 128 MiB holds 17 pages of 7.5 MiB,
 * several times a page at 300 % as the demo server renders it (about 1 MiB).
 */
export const HELD_BYTES_BUDGET = 128 * 1024 * 1024;

export interface PageSnapshot {
  readonly current: number;
  readonly pageCount: number;
  readonly scale: number;
  readonly urls: ReadonlyMap<number, string>;
  readonly error: string | null;
}

/**
 * Shown when a page's bytes, as the server sent them, do not decode as an image; the core words its own refusal
 * of bytes that are not WebP at all the same.
 */
export const NOT_AN_IMAGE = 'The server sent a page that is not an image';

/**
 * The core's refusals of one page's bytes. A neighbour refused so says nothing of the page shown: the run stops
 * without an error line, and going to that page asks for it again and says so there.
 */
const PAGE_OWN_FAILURES: ReadonlySet<string> = new Set([NOT_AN_IMAGE, 'The server sent a page larger than any page can be']);

export interface PageWindow {
  subscribe(listener: () => void): () => void;
  getSnapshot(): PageSnapshot;
  open(page?: number): Promise<void>;
  next(): Promise<void>;
  prev(): Promise<void>;
  goTo(page: number): Promise<void>;
  setScale(level: number): Promise<void>;
  /**
   * The image at `url`, held for `page`, did not decode: a failed fetch of that page. Its bytes are let go, and
   * when it is the page shown the error line says so; going to it again fetches it anew.
   */
  imageFailed(page: number, url: string): void;
  dispose(): Promise<void>;
}

const done = Promise.resolve();
const ignore = () => undefined;

/**
 * Holds the page images around the current page and runs every seek and page fetch strictly one after
 * another. Each navigation, zoom change and disposal starts a new generation; work of an older generation
 * stops before its next call, and whatever it still receives is dropped.
 */
export function createPageWindow(deps: PageWindowDeps): PageWindow {
  const { pageCount, window } = deps;
  /** Pages on each side of the shown page that are held and fetched ahead. */
  const radius = heldRadius(window);
  let snapshot: PageSnapshot = { current: 1, pageCount, scale: 1, urls: new Map(), error: null };
  const held = new Map<number, string>();
  /** The byte size of each held page's image. */
  const sizes = new Map<number, number>();
  const budget = deps.heldBudget ?? HELD_BYTES_BUDGET;
  const listeners = new Set<() => void>();
  let gen = 0;
  /** Where the core and the server stand and what the core may hold, told of every call's outcome. */
  const core = createCoreHold(window, pageCount);
  let queue: Promise<void> = done;
  let disposed = false;
  let disposal: Promise<void> = done;

  /** Whether p stays held while m is shown. */
  const kept = (p: number, m: number) => inWindow(p, m, radius, pageCount);

  function set(changes: Partial<PageSnapshot>) {
    snapshot = { ...snapshot, ...changes };
    for (const listener of [...listeners]) listener();
  }

  const publishUrls = () => set({ urls: new Map(held) });

  function release(p: number) {
    const url = held.get(p);
    if (url !== undefined) deps.revokeUrl(url);
    held.delete(p);
    sizes.delete(p);
  }

  function evictOutside(m: number) {
    let removed = false;
    for (const p of [...held.keys()]) {
      if (!kept(p, m)) {
        release(p);
        removed = true;
      }
    }
    if (removed) publishUrls();
  }

  /**
   * Lets go of the pages farthest from `m` (of two as far, the one behind) until the rest fit the budget;
   * says whether any went.
   */
  function evictOverBudget(m: number): boolean {
    let total = [...sizes.values()].reduce((sum, size) => sum + size, 0);
    let evicted = false;
    while (total > budget) {
      const others = [...held.keys()].filter((p) => p !== m);
      if (others.length === 0) break;
      const farthest = others.reduce((a, b) => {
        const [da, db] = [Math.abs(a - m), Math.abs(b - m)];
        return db > da || (db === da && b < a) ? b : a;
      });
      total -= sizes.get(farthest) ?? 0;
      release(farthest);
      evicted = true;
    }
    return evicted;
  }

  function releaseAll() {
    for (const url of held.values()) deps.revokeUrl(url);
    held.clear();
    sizes.clear();
    publishUrls();
  }

  function enqueue(task: () => Promise<void>): Promise<void> {
    queue = queue.then(task).catch(ignore);
    return queue;
  }

  /** Fetches and holds a page; true when holding it let go of another for the budget. */
  async function load(p: number, focus: boolean, g: number): Promise<boolean> {
    const scale = snapshot.scale;
    let bytes: PageBytes;
    try {
      bytes = await deps.fetchPage(p, { focus, scale });
    } catch (reason) {
      core.lost();
      throw reason;
    }
    // The core has moved to a focused page even when this generation no longer wants its bytes.
    core.fetched(p, focus, scale);
    if (gen !== g || !kept(p, snapshot.current)) return false;
    const url = deps.createUrl(bytes);
    const old = held.get(p);
    held.set(p, url);
    sizes.set(p, bytes.byteLength);
    if (old !== undefined) deps.revokeUrl(old);
    const full = evictOverBudget(snapshot.current);
    publishUrls();
    return full;
  }

  /** Moves the core and the server to `target`. It carries no page bytes; the core keeps its pages near there. */
  async function seekTo(target: number) {
    try {
      await deps.seek(target);
    } catch (reason) {
      core.lost();
      throw reason;
    }
    core.sought(target);
  }

  async function run(page: number, g: number) {
    const live = () => gen === g;
    // Every page fetched here lies within reach of `page`; a seek is sent only when the next one is out of
    // reach, and it goes where all the pages still to fetch are served, so one seek per run is enough.
    const pending = missingPages(page, radius, pageCount, new Set(held.keys()));
    try {
      for (const [i, p] of pending.entries()) {
        if (!live()) return;
        if (p !== page && deps.beforeNeighbour) {
          await deps.beforeNeighbour();
          if (!live()) return;
        }
        // Within the held radius of `page`: under a huge window the server goes no farther than the
        // reader looks ahead.
        if (!core.reachable(p)) await seekTo(core.seekTarget(page, pending.slice(i)));
        if (!live()) return;
        let full: boolean;
        try {
          full = await load(p, p === page, g);
        } catch (reason) {
          if (p !== page && PAGE_OWN_FAILURES.has(failureMessage(reason))) return;
          throw reason;
        }
        // A neighbour that filled the budget: the pages still to fetch lie as far or farther, and would go too.
        if (full && p !== page) return;
      }
    } catch (reason) {
      if (live()) set({ error: failureMessage(reason) });
    }
  }

  function goTo(page: number): Promise<void> {
    if (disposed || !Number.isInteger(page) || page < 1 || page > pageCount) return done;
    const g = ++gen;
    evictOutside(page);
    // Queued before the render that the new page sets off: a far page's request leaves before that render.
    const running = enqueue(() => run(page, g));
    set({ current: page, error: null });
    return running;
  }

  function setScale(level: number): Promise<void> {
    if (disposed || level === snapshot.scale) return done;
    const g = ++gen;
    // Every held image was rendered at the old scale.
    releaseAll();
    set({ scale: level, error: null });
    return enqueue(() => run(snapshot.current, g));
  }

  function imageFailed(page: number, url: string) {
    // An address already let go or replaced is no longer this window's concern.
    if (disposed || held.get(page) !== url) return;
    release(page);
    if (page === snapshot.current) set({ urls: new Map(held), error: NOT_AN_IMAGE });
    else publishUrls();
  }

  function dispose(): Promise<void> {
    if (disposed) return disposal;
    disposed = true;
    gen++;
    releaseAll();
    // A request in flight finishes before the session it belongs to is closed.
    disposal = queue.then(() => deps.close()).catch(ignore);
    return disposal;
  }

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: () => snapshot,
    open: (page = 1) => goTo(page),
    next: () => goTo(snapshot.current + 1),
    prev: () => goTo(snapshot.current - 1),
    goTo,
    setScale,
    imageFailed,
    dispose,
  };
}
