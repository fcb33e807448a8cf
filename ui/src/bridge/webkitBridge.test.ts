import { CORE_EVENT } from './events';
import type { BridgeHost } from './transport';
import type { Bridge } from './types';
import { createWebkitBridge } from './webkitBridge';

// A reply of the right shape for each command.
const replies: Record<string, unknown> = {
  library: { items: [], meta: { page: 1, limit: 20, total: 0, totalPages: 0 } },
  open_pdf: { id: 'd', title: 'T', sessionId: 's', pageCount: 1, window: 2, watermark: '' },
};

function fakeHost() {
  const postMessage = vi.fn<(message: unknown) => Promise<unknown>>(async (message) => ({
    ok: true,
    value: replies[(message as { command: string }).command] ?? null,
  }));
  const fetch = vi.fn<typeof window.fetch>(async () => new Response(new Uint8Array([1, 2, 3]), { status: 200 }));
  const target = new EventTarget();
  const host: BridgeHost = {
    webkit: { messageHandlers: { inkwarden: { postMessage } } },
    fetch,
    addEventListener: target.addEventListener.bind(target) as BridgeHost['addEventListener'],
    removeEventListener: target.removeEventListener.bind(target) as BridgeHost['removeEventListener'],
  };
  const send = (event: string, payload: unknown) =>
    target.dispatchEvent(new CustomEvent(CORE_EVENT, { detail: { event, payload } }));
  return { host, postMessage, fetch, send, bridge: createWebkitBridge(host) };
}

describe('commands', () => {
  it.each<[string, (b: Bridge) => Promise<unknown>, string, Record<string, unknown>]>([
    ['getServer', (b) => b.getServer(), 'get_server', {}],
    ['startBrowserLogin', (b) => b.startBrowserLogin(), 'start_browser_login', {}],
    ['logout', (b) => b.logout(), 'logout', {}],
    ['me', (b) => b.me(), 'me', {}],
    ['library', (b) => b.library(3), 'library', { page: 3 }],
    ['openPdf', (b) => b.openPdf('0f8a'), 'open_pdf', { pdfId: '0f8a' }],
    ['seek', (b) => b.seek(50), 'seek', { page: 50 }],
    ['closeSession', (b) => b.closeSession(), 'close_session', {}],
    ['takePendingLink', (b) => b.takePendingLink(), 'take_pending_link', {}],
    ['takePendingAuth', (b) => b.takePendingAuth(), 'take_pending_auth', {}],
  ])('%s posts %s with its named arguments', async (_name, call, command, args) => {
    const { bridge, postMessage } = fakeHost();
    await call(bridge);
    expect(postMessage).toHaveBeenCalledWith({ command, args });
  });

  it.each<[string, (b: Bridge) => Promise<unknown>, unknown]>([
    ['me', (b) => b.me(), { id: 'u', email: 'a@b.c' }],
    ['library', (b) => b.library(1), { items: [] }],
    ['openPdf', (b) => b.openPdf('d'), { id: 'd', title: 'T' }],
    ['getServer', (b) => b.getServer(), 42],
    ['seek', (b) => b.seek(1), { moved: true }],
  ])('%s fails with the fallback text on a reply of another shape', async (_name, call, value) => {
    const { bridge, postMessage } = fakeHost();
    postMessage.mockResolvedValueOnce({ ok: true, value });
    await expect(call(bridge)).rejects.toThrow(new Error('Something went wrong'));
  });

  it('resolves with the JSON result', async () => {
    const { bridge, postMessage } = fakeHost();
    postMessage.mockResolvedValueOnce({ ok: true, value: 'https://docs.example.org' });
    await expect(bridge.getServer()).resolves.toBe('https://docs.example.org');
  });

  it.each<[string, unknown, string]>([
    ['the failure text', { ok: false, error: 'No document is open' }, 'No document is open'],
    ['a failure without text', { ok: false, error: 5 }, 'Something went wrong'],
    ['no envelope at all', 'https://docs.example.org', 'Something went wrong'],
    ['an envelope without a value', { ok: true }, 'Something went wrong'],
  ])('a reply carrying %s is unwrapped', async (_case, reply, message) => {
    const { bridge, postMessage } = fakeHost();
    postMessage.mockResolvedValueOnce(reply);
    await expect(bridge.me()).rejects.toThrow(new Error(message));
  });

  it.each<[string, unknown, string]>([
    ['a bare text', 'No document is open', 'No document is open'],
    ['an Error', new Error('Access denied'), 'Access denied'],
    ['an object with a message', { message: 'Forbidden' }, 'Forbidden'],
    ['an object whose message is not text', { message: 42 }, 'Something went wrong'],
    ['an object without a message', { code: 7 }, 'Something went wrong'],
    ['nothing', undefined, 'Something went wrong'],
    ['null', null, 'Something went wrong'],
  ])('a rejection with %s fails with an Error', async (_case, reason, message) => {
    const { bridge, postMessage } = fakeHost();
    postMessage.mockRejectedValueOnce(reason);
    const failure = await bridge.me().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });

  it('fails with the fallback text when the message handler is missing', async () => {
    const { host } = fakeHost();
    const bridge = createWebkitBridge({ ...host, webkit: undefined });
    await expect(bridge.me()).rejects.toThrow('Something went wrong');
  });
});

describe('getPage', () => {
  it('posts page, focus and scale as JSON and yields the raw body as bytes', async () => {
    const { bridge, fetch, postMessage } = fakeHost();
    const bytes = await bridge.getPage(7, { focus: true, scale: 1.5 });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([1, 2, 3]);
    const [url, init] = fetch.mock.calls[0]!;
    expect(url).toBe('ipc://localhost/get_page');
    expect(init?.method).toBe('POST');
    expect(init?.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(init?.body as string)).toEqual({ page: 7, focus: true, scale: 1.5 });
    expect(postMessage).not.toHaveBeenCalled();
  });

  it.each<[string, () => Promise<Response>, string]>([
    [
      'a failure status with a JSON text',
      async () => new Response(JSON.stringify('this page is far from the current one: jump to it first'), { status: 500 }),
      'this page is far from the current one: jump to it first',
    ],
    ['a failure status with an unreadable body', async () => new Response('', { status: 400 }), 'Something went wrong'],
    ['a network failure with a message', () => Promise.reject(new TypeError('Load failed')), 'Load failed'],
    ['a network failure without one', () => Promise.reject(undefined), 'Something went wrong'],
  ])('%s fails with its text', async (_case, answer, message) => {
    const { bridge, fetch } = fakeHost();
    fetch.mockImplementationOnce(answer);
    await expect(bridge.getPage(1, { focus: false, scale: 1 })).rejects.toThrow(new Error(message));
  });
});

describe('events', () => {
  it('hands each subscriber only the payloads of its own event', () => {
    const { bridge, send } = fakeHost();
    const opened = vi.fn();
    const signedIn = vi.fn();
    const failed = vi.fn();
    bridge.onOpenRequest(opened);
    bridge.onSignedIn(signedIn);
    bridge.onSignInFailed(failed);
    const user = { id: 'u', email: 'a@b.c', name: 'A', role: 'USER' };

    send('open-pdf', 'doc-1');
    send('signed-in', user);
    send('sign-in-failed', 'state mismatch');
    send('update-ready', { version: '0.2.0' });

    expect(opened.mock.calls).toEqual([['doc-1']]);
    expect(signedIn.mock.calls).toEqual([[user]]);
    expect(failed.mock.calls).toEqual([['state mismatch']]);
  });

  it('stops delivering after unsubscribing', () => {
    const { bridge, send } = fakeHost();
    const opened = vi.fn();
    const unsubscribe = bridge.onOpenRequest(opened);
    send('open-pdf', 'doc-1');
    unsubscribe();
    send('open-pdf', 'doc-2');
    expect(opened.mock.calls).toEqual([['doc-1']]);
  });

  it('listens on the page window by default', () => {
    const opened = vi.fn();
    const unsubscribe = createWebkitBridge().onOpenRequest(opened);
    window.dispatchEvent(new CustomEvent('inkwarden-event', { detail: { event: 'open-pdf', payload: 'doc-9' } }));
    unsubscribe();
    expect(opened).toHaveBeenCalledWith('doc-9');
  });
});
