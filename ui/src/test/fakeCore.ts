import type { PageBytes, PageRequest } from '../bridge/types';

export const FAR_PAGE = 'this page is far from the current one: jump to it first';
export const SERVER_FAR = 'Access was refused. This device may still be waiting for approval, or your access to the document has ended.';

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
  const requests: Array<{ what: string; page: number; current: number }> = [];
  const refusals: string[] = [];
  const far = (p: number) => Math.abs(p - current) > window;
  return {
    page(page: number, focus: boolean) {
      requests.push({ what: focus ? 'focus' : 'page', page, current });
      if (page < 1 || page > pageCount || far(page)) {
        refusals.push(`server page ${page} (server at ${current})`);
        throw new Error(SERVER_FAR);
      }
      if (focus) current = page;
    },
    seek(page: number) {
      requests.push({ what: 'seek', page, current });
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
 * The core's page session as it really behaves, in front of a strict server: a cache of pages around its
 * current page, moved only by a focused fetch or a seek; a focused fetch of a cached page moves the core
 * without telling the server; an uncached page farther than the window from the current page is refused;
 * a fetch at another scale empties the cache. Answers arrive after a few microtasks. Refusals of either the
 * core or the server are recorded in `refusals`.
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
  let current = 1;
  let scale = 1;
  const cache = new Map<number, PageBytes>();
  const refusals: string[] = [];
  let serverRequests = 0;
  let maxCached = 0;

  const near = (p: number, m: number) => p >= 1 && p <= pageCount && Math.abs(p - m) <= window;
  const later = async () => {
    for (let i = 0; i < 3; i++) await Promise.resolve();
  };
  function recentre(p: number) {
    current = p;
    for (const page of cache.keys()) if (!near(page, p)) cache.delete(page);
  }
  function refuse(message: string, what: string): never {
    refusals.push(`${what}: ${message}`);
    throw new Error(message);
  }
  function ask(what: string, send: () => void) {
    serverRequests++;
    try {
      send();
    } catch (reason) {
      refuse((reason as Error).message, what);
    }
  }

  return {
    async getPage(page: number, request: PageRequest): Promise<PageBytes> {
      await later();
      if (page < 1 || page > pageCount) refuse('no such page', `get ${page}`);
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
      ask(`get ${page}`, () => server.page(page, request.focus));
      const bytes = new Uint8Array([page % 256, scale * 10]);
      if (request.focus) recentre(page);
      cache.set(page, bytes);
      maxCached = Math.max(maxCached, cache.size);
      return bytes.slice();
    },
    async seek(page: number): Promise<void> {
      await later();
      if (page < 1 || page > pageCount) refuse('no such page', `seek ${page}`);
      ask(`seek ${page}`, () => server.seek(page));
      recentre(page);
    },
    server,
    refusals,
    get current() {
      return current;
    },
    get serverRequests() {
      return serverRequests;
    },
    get maxCached() {
      return maxCached;
    },
  };
}
