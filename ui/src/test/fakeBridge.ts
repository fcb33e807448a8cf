import { vi, type Mock } from 'vitest';
import { bridgeCommands, commands } from '../bridge/contract';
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
type Answer<K extends keyof Operations> = Awaited<ReturnType<Operations[K]>>;
/** The operations whose answer can be neither nothing nor null: each needs a default below. */
type WithoutHarmlessAnswer = {
  [K in keyof Operations]: undefined extends Answer<K> ? never : null extends Answer<K> ? never : K;
}[keyof Operations];
type Defaults = { [K in WithoutHarmlessAnswer]: Operations[K] } & { [K in keyof Operations]?: Operations[K] };

/** Answers other than the harmless one: nothing where the answer is null, else null. */
const defaults: Defaults = {
  getServer: async () => 'https://docs.example.org',
  library: async () => listing([]),
  openPdf: async (pdfId) => session({ id: pdfId }),
  getPage: async (page) => new Uint8Array([page % 256]),
};

/**
 * A bridge that records every core call in order in `log` (the command's name and its first
 * argument: "open_pdf <id>", "get_page <page>") and answers through the mocks in `core`, whose
 * defaults are harmless answers.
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
  const names: (keyof Operations)[] = [...bridgeCommands, 'getPage'];
  const core = Object.fromEntries(
    names.map((key) => {
      const answer = commands[key].answer === 'null' ? undefined : null;
      return [key, vi.fn(defaults[key] ?? (async () => answer))];
    }),
  ) as unknown as { [K in keyof Operations]: Mock<Operations[K]> };
  const operations = Object.fromEntries(
    names.map((key) => {
      const mock = core[key] as unknown as (...params: unknown[]) => Promise<unknown>;
      const name = commands[key].name;
      const logged = (...params: unknown[]) => {
        log.push(params.length > 0 ? `${name} ${String(params[0])}` : name);
        return mock(...params);
      };
      return [key, logged];
    }),
  ) as Operations;

  const bridge: Bridge = {
    ...operations,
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
