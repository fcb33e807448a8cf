import { vi, type Mock } from 'vitest';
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

/** The bridge's calls into the core, without its event subscriptions. */
type Operations = Omit<Bridge, 'onOpenRequest' | 'onSignedIn' | 'onSignInFailed'>;

/**
 * A bridge that records every core call in order in `log` ("open_pdf <id>", "get_page <page>") and
 * answers through the mocks in `core`, whose defaults are harmless answers.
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
  const core: { [K in keyof Operations]: Mock<Operations[K]> } = {
    getServer: vi.fn(async () => 'https://docs.example.org'),
    startBrowserLogin: vi.fn(async () => undefined),
    logout: vi.fn(async () => undefined),
    me: vi.fn(async () => null),
    library: vi.fn(async () => listing([])),
    openPdf: vi.fn(async (pdfId) => session({ id: pdfId })),
    getPage: vi.fn(async (page) => new Uint8Array([page % 256])),
    seek: vi.fn(async () => undefined),
    closeSession: vi.fn(async () => undefined),
    takePendingLink: vi.fn(async () => null),
    takePendingAuth: vi.fn(async () => null),
  };

  const bridge: Bridge = {
    getServer: () => (log.push('get_server'), core.getServer()),
    startBrowserLogin: () => (log.push('start_browser_login'), core.startBrowserLogin()),
    logout: () => (log.push('logout'), core.logout()),
    me: () => (log.push('me'), core.me()),
    library: (page) => (log.push(`library ${page}`), core.library(page)),
    openPdf: (pdfId) => (log.push(`open_pdf ${pdfId}`), core.openPdf(pdfId)),
    getPage: (page, request) => (log.push(`get_page ${page}`), core.getPage(page, request)),
    seek: (page) => (log.push(`seek ${page}`), core.seek(page)),
    closeSession: () => (log.push('close_session'), core.closeSession()),
    takePendingLink: () => (log.push('take_pending_link'), core.takePendingLink()),
    takePendingAuth: () => (log.push('take_pending_auth'), core.takePendingAuth()),
    onOpenRequest: subscribe('open-pdf') as Bridge['onOpenRequest'],
    onSignedIn: subscribe('signed-in') as Bridge['onSignedIn'],
    onSignInFailed: subscribe('sign-in-failed') as Bridge['onSignInFailed'],
  };

  const emit = (name: EventName, payload: unknown) => {
    for (const handler of [...handlers[name]]) handler(payload as never);
  };
  const listenerCount = () => Object.values(handlers).reduce((n, set) => n + set.size, 0);

  return { bridge, core, log, emit, listenerCount };
}

export type FakeBridge = ReturnType<typeof createFakeBridge>;
