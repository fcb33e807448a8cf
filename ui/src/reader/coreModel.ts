import { heldRadius, inWindow } from './pageRange';

/**
 * What the reader knows of the core and the server, told of every call that succeeded or failed: where each
 * stands and which pages the core may be holding. The core keeps its own rules (its page cache and window); this
 * follows them from the outside, so that the reader seeks only before a fetch that either would refuse.
 */
export interface CoreModel {
  /** Whether both the core and the server would serve page p without a seek first. */
  reachable(p: number): boolean;
  /** A fetch of p at `scale` succeeded; with `focus` the core has moved to p. */
  fetched(p: number, focus: boolean, scale: number): void;
  /** A seek to `target` succeeded: the core and the server both stand there. */
  sought(target: number): void;
  /** A fetch or seek failed: the refusal may mean either stands elsewhere, so neither is known any more. */
  lost(): void;
  /** The positions as they stand, for tests. */
  state(): CoreModelState;
}

export interface CoreModelState {
  /** The core's current page, or null when unknown. */
  readonly anchor: number | null;
  /** The server's current page, or null when unknown. */
  readonly serverAt: number | null;
  /** Every page the core may hold, ascending: never fewer than it does hold. */
  readonly coreMayHold: readonly number[];
  /** The scale of the pages in `coreMayHold`. */
  readonly coreScale: number;
}

/** The core's test for a scale change: a float difference above 2^-23. */
const scaleChanged = (held: number, asked: number) => Math.abs(asked - held) > 2 ** -23;

/** Both start on page 1 with nothing held at scale 1, as the core's session does after an open. */
export function createCoreModel(grantedWindow: number, pageCount: number): CoreModel {
  const radius = heldRadius(grantedWindow);
  /**
   * The core's current page: moved by every seek and every focused fetch that succeeds; null once a call has
   * failed, since a refusal means it is not where the reader thought.
   */
  let anchor: number | null = 1;
  /**
   * The server's current page, or null when it is not known. The core answers a focused fetch of a page it
   * still caches without telling the server, so after a focused fetch the server is either where it was or
   * on the fetched page; only a seek puts it somewhere for certain. After any failed fetch or seek it is not
   * known either: a server may have refused because it was elsewhere (a session it resumed, say), and only a
   * seek finds it again.
   */
  let serverAt: number | null = 1;
  /**
   * Every page the core may hold in its cache, at `coreScale`: it keeps what it fetched within the same
   * radius of its current page and drops the rest as it moves, as this set does. Never smaller than the
   * core's cache, so a focused fetch of a page outside it certainly went to the server and moved it there.
   */
  const coreMayHold = new Set<number>();
  let coreScale = 1;

  /** Whether the core, standing on m, keeps p. */
  const kept = (p: number, m: number) => inWindow(p, m, radius, pageCount);
  /** Whether the core and the server, standing on m, serve p. */
  const near = (p: number, m: number) => inWindow(p, m, grantedWindow, pageCount);

  /** The core drops every held page beyond the radius of the page it moves to. */
  function coreMovedTo(m: number) {
    anchor = m;
    for (const p of coreMayHold) if (!kept(p, m)) coreMayHold.delete(p);
  }

  return {
    reachable: (p) => anchor !== null && serverAt !== null && near(p, anchor) && near(p, serverAt),
    fetched(p, focus, scale) {
      // A fetch at another scale empties the core's cache first.
      if (scaleChanged(coreScale, scale)) {
        coreMayHold.clear();
        coreScale = scale;
      }
      const fromServer = !coreMayHold.has(p);
      // The server moves with a focused page only when that page came from the server.
      if (focus) {
        coreMovedTo(p);
        if (fromServer) serverAt = p;
        else if (serverAt !== p) serverAt = null;
      }
      if (anchor === null || kept(p, anchor)) coreMayHold.add(p);
    },
    sought(target) {
      serverAt = target;
      coreMovedTo(target);
    },
    lost() {
      anchor = null;
      serverAt = null;
    },
    state: () => ({ anchor, serverAt, coreMayHold: [...coreMayHold].sort((a, b) => a - b), coreScale }),
  };
}
