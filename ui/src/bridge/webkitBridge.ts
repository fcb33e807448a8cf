import { onCoreEvent } from './events';
import { callCommand, fetchPageBytes, type BridgeHost } from './transport';
import type { Bridge, LibraryItem, Paginated, PagesSession, SessionUser } from './types';

/** The bridge over the web view's script message handler, the page scheme and the core's DOM events. */
export function createWebkitBridge(host: BridgeHost = window): Bridge {
  const call = (command: string, args?: Record<string, unknown>) => callCommand(host, command, args);
  const nothing = async (command: string) => {
    await call(command);
  };
  return {
    getServer: async () => (await call('get_server')) as string | null,
    startBrowserLogin: () => nothing('start_browser_login'),
    logout: () => nothing('logout'),
    me: async () => (await call('me')) as SessionUser | null,
    library: async (page) => (await call('library', { page })) as Paginated<LibraryItem>,
    openPdf: async (pdfId) => (await call('open_pdf', { pdfId })) as PagesSession,
    getPage: (page, request) => fetchPageBytes(host, page, request),
    seek: async (page) => {
      await call('seek', { page });
    },
    closeSession: () => nothing('close_session'),
    takePendingLink: async () => (await call('take_pending_link')) as string | null,
    takePendingAuth: async () => (await call('take_pending_auth')) as SessionUser | null,
    onOpenRequest: (handler) =>
      onCoreEvent(host, 'open-pdf', (payload) => {
        if (typeof payload === 'string') handler(payload);
      }),
    onSignedIn: (handler) =>
      onCoreEvent(host, 'signed-in', (payload) => {
        if (typeof payload === 'object' && payload !== null) handler(payload as SessionUser);
      }),
    onSignInFailed: (handler) =>
      onCoreEvent(host, 'sign-in-failed', (payload) => {
        if (typeof payload === 'string') handler(payload);
      }),
  };
}
