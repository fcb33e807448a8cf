import { vi } from 'vitest';
import type { Bridge, LibraryItem, Paginated, PagesSession, SessionUser } from '../bridge/types';

export const alice: SessionUser = { id: 'u1', email: 'alice@example.org', name: 'Alice', role: 'USER' };

export function session(changes: Partial<PagesSession> = {}): PagesSession {
  return { id: 'doc-a', title: 'Atlas', sessionId: 's1', pageCount: 40, window: 2, watermark: 'w', ...changes };
}

export function item(changes: Partial<LibraryItem> = {}): LibraryItem {
  return {
    id: 'doc-a',
    title: 'Atlas',
    description: null,
    delivery: 'PAGES',
    allowOffline: false,
    availability: 'AVAILABLE',
    expiresAt: null,
    ...changes,
  };
}

export function listing(items: LibraryItem[], page = 1, totalPages = 1, total = items.length): Paginated<LibraryItem> {
  return { items, meta: { page, limit: 20, total, totalPages } };
}

type EventName = 'open-pdf' | 'signed-in' | 'sign-in-failed';

/**
 * A bridge whose every operation is a mock with a harmless default answer, and which records the core
 * calls in order in `log` (page fetches as "get_page <page>").
 */
export function createFakeBridge() {
  const handlers: Record<EventName, Set<(payload: never) => void>> = {
    'open-pdf': new Set(),
    'signed-in': new Set(),
    'sign-in-failed': new Set(),
  };
  const log: string[] = [];
  const subscribe =
    (name: EventName) =>
    (handler: (payload: never) => void): (() => void) => {
      handlers[name].add(handler);
      return () => handlers[name].delete(handler);
    };
  const logged = <A extends unknown[], R>(name: (...args: A) => string, answer: (...args: A) => Promise<R>) =>
    vi.fn((...args: A) => {
      log.push(name(...args));
      return answer(...args);
    });

  const bridge = {
    getServer: logged(
      () => 'get_server',
      async (): Promise<string | null> => 'https://docs.example.org',
    ),
    startBrowserLogin: logged(
      () => 'start_browser_login',
      async () => undefined,
    ),
    logout: logged(
      () => 'logout',
      async () => undefined,
    ),
    me: logged(
      () => 'me',
      async (): Promise<SessionUser | null> => null,
    ),
    library: logged(
      (page: number) => `library ${page}`,
      async (_page: number) => listing([]),
    ),
    openPdf: logged(
      (pdfId: string) => `open_pdf ${pdfId}`,
      async (pdfId: string) => session({ id: pdfId }),
    ),
    getPage: logged(
      (page: number, _request: { focus: boolean; scale: number }) => `get_page ${page}`,
      async (page: number) => new Uint8Array([page % 256]),
    ),
    seek: logged(
      (page: number) => `seek ${page}`,
      async (_page: number) => undefined,
    ),
    closeSession: logged(
      () => 'close_session',
      async () => undefined,
    ),
    takePendingLink: logged(
      () => 'take_pending_link',
      async (): Promise<string | null> => null,
    ),
    takePendingAuth: logged(
      () => 'take_pending_auth',
      async (): Promise<SessionUser | null> => null,
    ),
    onOpenRequest: subscribe('open-pdf') as Bridge['onOpenRequest'],
    onSignedIn: subscribe('signed-in') as Bridge['onSignedIn'],
    onSignInFailed: subscribe('sign-in-failed') as Bridge['onSignInFailed'],
  } satisfies Bridge;

  const emit = (name: EventName, payload: unknown) => {
    for (const handler of [...handlers[name]]) handler(payload as never);
  };
  const listenerCount = () => Object.values(handlers).reduce((n, set) => n + set.size, 0);

  return { bridge, log, emit, listenerCount };
}

export type FakeBridge = ReturnType<typeof createFakeBridge>;
