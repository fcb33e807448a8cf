import { failureMessage } from '../bridge/failure';
import type { PageBytes, PageRequest } from '../bridge/types';
import { createCoreModel } from './coreModel';
import { createPageImages, type PageImagesDeps } from './pageImages';
import { heldRadius, inWindow, missingPages, seekTarget } from './pageRange';
import { createPageStore, type PageSnapshot } from './pageStore';
import { createSerialQueue } from './serialQueue';

/** The calls of the core the queue makes: its fetches and seeks, and the close after the last of them. */
export interface PageSource {
  getPage(page: number, request: PageRequest): Promise<PageBytes>;
  seek(page: number): Promise<void>;
  closeSession(): Promise<void>;
}

export interface PageQueueDeps extends PageImagesDeps {
  pageCount: number;
  /** The server's window: pages farther than this from its position (and the core's) are refused. */
  grantedWindow: number;
  bridge: PageSource;
  /** Waited for before each neighbour's fetch (never the shown page's); a run superseded meanwhile stops. */
  beforeNeighbour?(): Promise<void>;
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

/** Where a turn goes (null when there is no page that way), and the work that brings its pages. */
export interface Turn {
  readonly page: number | null;
  readonly done: Promise<void>;
}

export interface PageQueue {
  subscribe(listener: () => void): () => void;
  getSnapshot(): PageSnapshot;
  open(page?: number): Promise<void>;
  next(): Turn;
  prev(): Turn;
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

/**
 * Holds the page images around the current page and runs every seek and page fetch strictly one after another.
 * Each navigation, zoom change and disposal supersedes the run before: it stops before its next call, and
 * whatever it still receives is dropped.
 */
export function createPageQueue(deps: PageQueueDeps): PageQueue {
  const { pageCount, grantedWindow, bridge } = deps;
  /** Pages on each side of the shown page that are held and fetched ahead. */
  const radius = heldRadius(grantedWindow);
  const store = createPageStore({ current: 1, pageCount, scale: 1, urls: new Map(), error: null });
  const images = createPageImages(deps);
  const serial = createSerialQueue();
  /** Where the core and the server stand and what the core may hold, told of every call's outcome. */
  const coreModel = createCoreModel(grantedWindow, pageCount);
  let disposal: Promise<void> | null = null;

  /** Whether p stays held while m is shown. */
  const kept = (p: number, m: number) => inWindow(p, m, radius, pageCount);
  const publishUrls = () => store.set({ urls: images.urls() });
  const canShow = (page: number) => disposal === null && Number.isInteger(page) && page >= 1 && page <= pageCount;

  /** Fetches and holds a page; true when holding it let go of another for the budget. */
  async function load(p: number, focus: boolean, signal: AbortSignal): Promise<boolean> {
    const scale = store.get().scale;
    let bytes: PageBytes;
    try {
      bytes = await bridge.getPage(p, { focus, scale });
    } catch (reason) {
      coreModel.lost();
      throw reason;
    }
    // The core has moved to a focused page even when this run no longer wants its bytes.
    coreModel.fetched(p, focus, scale);
    const shown = store.get().current;
    if (signal.aborted || !kept(p, shown)) return false;
    const full = images.hold(p, bytes, shown);
    publishUrls();
    return full;
  }

  /** Moves the core and the server to `target`. It carries no page bytes; the core keeps its pages near there. */
  async function seekTo(target: number) {
    try {
      await bridge.seek(target);
    } catch (reason) {
      coreModel.lost();
      throw reason;
    }
    coreModel.sought(target);
  }

  async function run(page: number, signal: AbortSignal) {
    const live = () => !signal.aborted;
    // Every page fetched here lies within reach of `page`; a seek is sent only when the next one is out of
    // reach, and it goes where all the pages still to fetch are served, so one seek per run is enough.
    const pending = missingPages(page, radius, pageCount, images.pages());
    try {
      for (const [i, p] of pending.entries()) {
        if (!live()) return;
        if (p !== page && deps.beforeNeighbour) {
          await deps.beforeNeighbour();
          if (!live()) return;
        }
        // Within the held radius of `page`: under a huge window the server goes no farther than the
        // reader looks ahead.
        if (!coreModel.reachable(p)) await seekTo(seekTarget(page, pending.slice(i), radius, pageCount));
        if (!live()) return;
        let full: boolean;
        try {
          full = await load(p, p === page, signal);
        } catch (reason) {
          if (p !== page && PAGE_OWN_FAILURES.has(failureMessage(reason))) return;
          throw reason;
        }
        // A neighbour that filled the budget: the pages still to fetch lie as far or farther, and would go too.
        if (full && p !== page) return;
      }
    } catch (reason) {
      if (live()) store.set({ error: failureMessage(reason) });
    }
  }

  function goTo(page: number): Promise<void> {
    if (!canShow(page)) return done;
    // Queued first, so that the run before is already superseded when the listeners hear of the move.
    const running = serial.start((signal) => run(page, signal));
    if (images.releaseUnless((p) => kept(p, page))) publishUrls();
    store.set({ current: page, error: null });
    return running;
  }

  function turn(page: number): Turn {
    const moves = canShow(page);
    return { page: moves ? page : null, done: goTo(page) };
  }

  function setScale(level: number): Promise<void> {
    if (disposal !== null || level === store.get().scale) return done;
    // The page is read when the run starts: the one shown then.
    const running = serial.start((signal) => run(store.get().current, signal));
    // Every held image was rendered at the old scale.
    images.releaseAll();
    publishUrls();
    store.set({ scale: level, error: null });
    return running;
  }

  function imageFailed(page: number, url: string) {
    // An address already let go or replaced is no longer this queue's concern.
    if (disposal !== null || images.url(page) !== url) return;
    images.release(page);
    if (page === store.get().current) store.set({ urls: images.urls(), error: NOT_AN_IMAGE });
    else publishUrls();
  }

  function dispose(): Promise<void> {
    if (disposal !== null) return disposal;
    // A request in flight finishes before the session it belongs to is closed.
    disposal = serial.close(() => bridge.closeSession());
    images.releaseAll();
    publishUrls();
    return disposal;
  }

  return {
    subscribe: store.subscribe,
    getSnapshot: store.get,
    open: (page = 1) => goTo(page),
    next: () => turn(store.get().current + 1),
    prev: () => turn(store.get().current - 1),
    goTo,
    setScale,
    imageFailed,
    dispose,
  };
}
