import { FALLBACK_MESSAGE, toError } from './failure';
import type { PageBytes, PageRequest } from './types';

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { inkwarden?: MessageHandler } };
  }
}

/** The parts of the page's window that the transport uses. */
export type BridgeHost = Pick<Window, 'webkit' | 'fetch' | 'addEventListener' | 'removeEventListener'>;

const PAGE_URL = 'ipc://localhost/get_page';

export async function callCommand(host: BridgeHost, command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  try {
    const handler = host.webkit?.messageHandlers?.inkwarden;
    if (!handler) throw new Error(FALLBACK_MESSAGE);
    return unwrap(await handler.postMessage({ command, args }));
  } catch (reason) {
    throw toError(reason);
  }
}

/** The core answers every call with {ok: true, value} or {ok: false, error}. */
function unwrap(reply: unknown): unknown {
  if (typeof reply === 'object' && reply !== null && 'ok' in reply) {
    if (reply.ok === true && 'value' in reply) return reply.value;
    if (reply.ok === false && 'error' in reply) throw toError(reply.error);
  }
  throw new Error(FALLBACK_MESSAGE);
}

async function failureOf(res: Response): Promise<unknown> {
  const body = await res.text();
  try {
    return JSON.parse(body);
  } catch {
    return body === '' ? undefined : body;
  }
}

/** Page bytes travel as a raw response body: a reply to a script message cannot carry binary data. */
export async function fetchPageBytes(host: BridgeHost, page: number, { focus, scale }: PageRequest): Promise<PageBytes> {
  try {
    const res = await host.fetch(PAGE_URL, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ page, focus, scale }),
    });
    if (res.status !== 200) throw toError(await failureOf(res));
    return new Uint8Array(await res.arrayBuffer());
  } catch (reason) {
    throw toError(reason);
  }
}
