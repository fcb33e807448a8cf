import type { PageBytes, PageRequest } from '../bridge/types';

export const FAR_PAGE = 'this page is far from the current one: jump to it first';

/**
 * The core's page session as it really behaves: a cache of pages around its current page, moved only
 * by a focused fetch or a seek; an uncached page farther than the window from the current page is refused;
 * a fetch at another scale empties the cache. Answers arrive after a few microtasks.
 */
export function createFakeCore({ pageCount, window }: { pageCount: number; window: number }) {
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
      serverRequests++;
      const bytes = new Uint8Array([page % 256, scale * 10]);
      if (request.focus) recentre(page);
      cache.set(page, bytes);
      maxCached = Math.max(maxCached, cache.size);
      return bytes.slice();
    },
    async seek(page: number): Promise<void> {
      await later();
      if (page < 1 || page > pageCount) refuse('no such page', `seek ${page}`);
      recentre(page);
    },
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
