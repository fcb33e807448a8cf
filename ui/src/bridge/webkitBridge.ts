import { commands, type ArgumentSpec, type ArgumentsOf, type CommandSpec } from './contract';
import { onCoreEvent } from './events';
import { FALLBACK_MESSAGE } from './failure';
import { callCommand, fetchPageBytes, type BridgeHost } from './transport';
import type { Bridge } from './types';

/** The bridge over the web view's script message handler, the page scheme and the core's DOM events. */
export function createWebkitBridge(host: BridgeHost = window): Bridge {
  /** Calls one command and reads its reply as the contract says; a reply of another shape fails. */
  const call = async <Args extends readonly ArgumentSpec[], Answer>(
    spec: CommandSpec<Args, Answer>,
    args: ArgumentsOf<CommandSpec<Args, Answer>>,
  ): Promise<Answer> => {
    const value = spec.read(await callCommand(host, spec.name, args));
    if (value === undefined) throw new Error(FALLBACK_MESSAGE);
    return value;
  };
  return {
    getServer: () => call(commands.getServer, {}),
    startBrowserLogin: async () => {
      await call(commands.startBrowserLogin, {});
    },
    logout: async () => {
      await call(commands.logout, {});
    },
    me: () => call(commands.me, {}),
    library: (page) => call(commands.library, { page }),
    openPdf: (pdfId) => call(commands.openPdf, { pdfId }),
    getPage: (page, request) => fetchPageBytes(host, page, request),
    seek: async (page) => {
      await call(commands.seek, { page });
    },
    closeSession: async () => {
      await call(commands.closeSession, {});
    },
    takePendingLink: () => call(commands.takePendingLink, {}),
    takePendingAuth: () => call(commands.takePendingAuth, {}),
    onOpenRequest: (handler) =>
      onCoreEvent(host, 'open-pdf', (payload) => {
        if (typeof payload === 'string') handler(payload);
      }),
    onSignedIn: (handler) =>
      onCoreEvent(host, 'signed-in', (payload) => {
        const user = commands.me.read(payload);
        if (user) handler(user);
      }),
    onSignInFailed: (handler) =>
      onCoreEvent(host, 'sign-in-failed', (payload) => {
        if (typeof payload === 'string') handler(payload);
      }),
  };
}
