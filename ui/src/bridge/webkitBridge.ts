import {
  bridgeCommands,
  commands,
  namedArguments,
  type ArgumentEntry,
  type ArgumentsOf,
  type CommandOperations,
  type CommandEntry,
  type ReplyOf,
  type BridgeCommand,
} from './contract';
import { onCoreEvent } from './events';
import { FALLBACK_MESSAGE } from './failure';
import { callCommand, fetchPageBytes, type BridgeHost } from './transport';
import type { Bridge } from './types';

/** The bridge over the web view's script message handler, the page scheme and the core's DOM events. */
export function createWebkitBridge(host: BridgeHost = window): Bridge {
  /**
   * Calls one command and reads its reply as the contract says; a reply of another shape fails.
   * A command whose answer is null resolves to nothing.
   */
  const call = <S extends CommandEntry<readonly ArgumentEntry[], unknown>>(entry: S, args: ArgumentsOf<S>) =>
    callCommand(host, entry.name, args).then((reply) => {
      const value = entry.read(reply);
      if (value === undefined) throw new Error(FALLBACK_MESSAGE);
      return entry.answer === 'null' ? undefined : value;
    }) as ReplyOf<S>;
  // One operation per command of the table, its parameters sent as the named arguments.
  const operations = Object.fromEntries(
    bridgeCommands.map((key) => {
      const entry = commands[key];
      return [key, (...params: unknown[]) => call(entry, namedArguments(entry, params))];
    }),
  ) as Pick<CommandOperations, BridgeCommand>;
  return {
    ...operations,
    getPage: (page, request) => fetchPageBytes(host, page, request),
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
