import type { PageBytes, PageRequest } from '../bridge/types';

export const FAR_PAGE = 'this page is far from the current one: jump to it first';
export const NO_SUCH_PAGE = 'no such page';
export const NO_DOCUMENT = 'No document is open';
export const SERVER_FAR = 'Access was refused. This device may still be waiting for approval, or your access to the document has ended.';

/** The most pages on each side of its current page that the core keeps, whatever window the server grants. */
export const CORE_MAX_HELD_RADIUS = 8;

/** A page request or a seek as the server saw it: "page 5 at 1.5 focus", "page 6 at 1", "seek 9". */
export interface ServerRequest {
  what: 'focus' | 'page' | 'seek';
  page: number;
  /** The server's current page when the request arrived. */
  current: number;
  text: string;
}

/**
 * The body of a page as a server renders it: a WebP file header ("RIFF", the size of the rest, "WEBP") and one
 * VP8L chunk whose data is the label ("page 5 at 1.5"), padded to an even length as RIFF chunks are.
 */
export function webpPage(label: string): PageBytes {
  const data = new TextEncoder().encode(label);
  const padded = data.length + (data.length % 2);
  const bytes = new Uint8Array(20 + padded);
  const view = new DataView(bytes.buffer);
  bytes.set(new TextEncoder().encode('RIFF'), 0);
  view.setUint32(4, bytes.length - 8, true);
  bytes.set(new TextEncoder().encode('WEBPVP8L'), 8);
  view.setUint32(16, data.length, true);
  bytes.set(data, 20);
  return bytes;
}

/** The label of a body made by `webpPage`, or null when the bytes are not such a body. */
export function webpLabel(bytes: Uint8Array): string | null {
  if (bytes.length < 20) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const label = new TextDecoder().decode(bytes.subarray(20, 20 + view.getUint32(16, true)));
  const again = webpPage(label);
  return again.length === bytes.length && again.every((b, i) => b === bytes[i]) ? label : null;
}

/** What a page of a given number and scale is labelled with: "page 5 at 1.5". */
export const pageLabel = (page: number, scale: number) => `page ${page} at ${scale}`;

/**
 * A document server that keeps its page window strictly: its current page is the last page fetched with
 * focus or sought to, and any page farther than the window from it is refused (the core reports such a 403
 * in its refusal wording). Every request it sees is recorded with the current page it was judged against.
 */
export function createStrictServer({
  pageCount,
  window,
  startAt = 1,
}: {
  pageCount: number;
  window: number;
  /** Where a new session starts: page 1, or elsewhere for a server that resumes a reader's session. */
  startAt?: number;
}) {
  let current = startAt;
  const requests: ServerRequest[] = [];
  const refusals: string[] = [];
  const far = (p: number) => Math.abs(p - current) > window;
  return {
    page(page: number, focus: boolean, scale: number): PageBytes {
      const text = `page ${page} at ${scale}${focus ? ' focus' : ''}`;
      requests.push({ what: focus ? 'focus' : 'page', page, current, text });
      if (page < 1 || page > pageCount || far(page)) {
        refusals.push(`server page ${page} (server at ${current})`);
        throw new Error(SERVER_FAR);
      }
      if (focus) current = page;
      return webpPage(pageLabel(page, scale));
    },
    seek(page: number) {
      requests.push({ what: 'seek', page, current, text: `seek ${page}` });
      current = page;
    },
    requests,
    refusals,
    get current() {
      return current;
    },
  };
}

export type StrictServer = ReturnType<typeof createStrictServer>;

/**
 * The core's page session as it behaves in front of a strict server (the reading table,
 * src/reader/readingTable.json, is replayed against the real core and holds both to the same requests, answers
 * and held pages): a cache of the pages within `min(window, 8)` of its current page, moved only by a focused
 * fetch or a seek, dropping what falls outside as it moves and never keeping a page outside; a focused fetch of
 * a cached page moves the core without telling the server; an uncached page farther than the window from the
 * current page is refused; a fetch at another scale empties the cache. Answers arrive after a few microtasks.
 * Refusals of either the core or the server are recorded in `refusals`.
 */
export function createFakeCore({
  pageCount,
  window,
  serverStartsAt = 1,
}: {
  pageCount: number;
  window: number;
  serverStartsAt?: number;
}) {
  const server = createStrictServer({ pageCount, window, startAt: serverStartsAt });
  const heldRadius = Math.min(window, CORE_MAX_HELD_RADIUS);
  let open = true;
  let current = 1;
  let scale = 1;
  const cache = new Map<number, PageBytes>();
  const refusals: string[] = [];
  let serverRequests = 0;
  let maxCached = 0;

  const isPage = (p: number) => p >= 1 && p <= pageCount;
  const kept = (p: number, m: number) => isPage(p) && Math.abs(p - m) <= heldRadius;
  const later = async () => {
    for (let i = 0; i < 3; i++) await Promise.resolve();
  };
  function recentre(p: number) {
    current = p;
    for (const page of cache.keys()) if (!kept(page, p)) cache.delete(page);
  }
  function refuse(message: string, what: string): never {
    refusals.push(`${what}: ${message}`);
    throw new Error(message);
  }
  function ask<T>(what: string, send: () => T): T {
    serverRequests++;
    try {
      return send();
    } catch (reason) {
      refuse((reason as Error).message, what);
    }
  }

  return {
    async getPage(page: number, request: PageRequest): Promise<PageBytes> {
      await later();
      if (!open) refuse(NO_DOCUMENT, `get ${page}`);
      if (!isPage(page)) refuse(NO_SUCH_PAGE, `get ${page}`);
      if (Math.abs(request.scale - scale) > 2 ** -23) {
        cache.clear();
        scale = request.scale;
      }
      const cached = cache.get(page);
      if (cached) {
        if (request.focus) recentre(page);
        return cached.slice();
      }
      if (Math.abs(page - current) > window) refuse(FAR_PAGE, `get ${page} (core at ${current})`);
      const bytes = ask(`get ${page}`, () => server.page(page, request.focus, scale));
      if (request.focus) recentre(page);
      if (kept(page, current)) cache.set(page, bytes);
      maxCached = Math.max(maxCached, cache.size);
      return bytes.slice();
    },
    async seek(page: number): Promise<void> {
      await later();
      if (!open) refuse(NO_DOCUMENT, `seek ${page}`);
      if (!isPage(page)) refuse(NO_SUCH_PAGE, `seek ${page}`);
      ask(`seek ${page}`, () => server.seek(page));
      recentre(page);
    },
    /** Ends the session: every held page goes, and later calls find no document open. */
    async close(): Promise<void> {
      await later();
      open = false;
      cache.clear();
    },
    server,
    refusals,
    /** The core's current page, or null once the session is closed. */
    get current() {
      return open ? current : null;
    },
    /** The pages the core holds, in ascending order. */
    get held() {
      return [...cache.keys()].sort((a, b) => a - b);
    },
    get serverRequests() {
      return serverRequests;
    },
    get maxCached() {
      return maxCached;
    },
  };
}

export type FakeCore = ReturnType<typeof createFakeCore>;
