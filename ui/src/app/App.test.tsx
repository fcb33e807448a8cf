import { act, fireEvent, screen, waitFor } from '@testing-library/preact';
import type { PageBytes } from '../bridge/types';
import { deferred, flush } from '../test/deferred';
import { alice, createFakeBridge, type FakeBridge } from '../test/fakeBridge';
import { renderWith } from '../test/render';
import { App } from './App';

const ZWNJ = '\u200c';

function start(configure: (fake: FakeBridge) => void = () => undefined, lang: 'en' | 'fa' = 'en') {
  const fake = createFakeBridge();
  configure(fake);
  const view = renderWith(<App />, { bridge: fake.bridge, lang });
  return { ...fake, ...view };
}

const emitted = (fake: FakeBridge, event: Parameters<FakeBridge['emit']>[0], payload: unknown) =>
  act(() => fake.emit(event, payload));

describe('start-up', () => {
  it('shows the loading line until the core answers', () => {
    start((f) => f.core.takePendingLink.mockReturnValue(new Promise(() => undefined)));
    expect(screen.getByText('Loading…')).toBeTruthy();
  });

  it.each<[string, string, (f: FakeBridge) => void, string[], string[]]>([
    [
      'a sign-in finished before start-up',
      'My Library',
      (f) => f.core.takePendingAuth.mockResolvedValue(alice),
      ['take_pending_link', 'take_pending_auth', 'library 1'],
      ['get_server', 'me'],
    ],
    ['a build without an address', 'Not configured', (f) => f.core.getServer.mockResolvedValue(null), ['get_server'], ['me']],
    ['an empty address', 'Not configured', (f) => f.core.getServer.mockResolvedValue(''), ['get_server'], ['me']],
    ['a stored sign-in', 'My Library', (f) => f.core.me.mockResolvedValue(alice), ['me', 'library 1'], []],
    ['nobody signed in', 'Sign in', () => undefined, ['me'], []],
    ['me failing', 'Sign in', (f) => f.core.me.mockRejectedValue(new Error('could not reach the server')), ['me'], []],
    [
      'failing pending calls',
      'My Library',
      (f) => {
        f.core.takePendingLink.mockRejectedValue('x');
        f.core.takePendingAuth.mockRejectedValue('y');
        f.core.me.mockResolvedValue(alice);
      },
      ['get_server', 'me'],
      [],
    ],
  ])('%s leads to %s', async (_case, heading, configure, called, notCalled) => {
    const fake = start(configure);
    expect(await screen.findByRole('heading', { name: heading })).toBeTruthy();
    await waitFor(() => expect(fake.log).toEqual(expect.arrayContaining(called)));
    for (const call of notCalled) expect(fake.log).not.toContain(call);
  });

  it('the not-configured card names the build setting in code type', async () => {
    start((f) => f.core.getServer.mockResolvedValue(null));
    const code = await screen.findByText('INKWARDEN_SERVER');
    expect(code.tagName).toBe('CODE');
    expect(code.parentElement!.textContent).toBe(
      "This build has no server address. Set INKWARDEN_SERVER when building the app (see apps/desktop/README.md) — there is no way to enter one here.",
    );
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('a failing getServer stays on the loading screen', async () => {
    const fake = start((f) => f.core.getServer.mockRejectedValue(new Error('boom')));
    await flush();
    await waitFor(() => expect(fake.log).toContain('get_server'));
    await flush();
    expect(screen.getByText('Loading…')).toBeTruthy();
    expect(fake.log).not.toContain('me');
  });

  it('the user is shown in the library header', async () => {
    start((f) => f.core.me.mockResolvedValue(alice));
    expect(await screen.findByText('alice@example.org')).toBeTruthy();
  });

  it('an e-mail address of any length is cut to the longest an address can be', async () => {
    start((f) => f.core.me.mockResolvedValue({ ...alice, email: `${'a'.repeat(100_000)}@example.org` }));
    expect(await screen.findByText(`${'a'.repeat(254)}…`)).toBeTruthy();
  });

  it('a sign-in event during start-up wins over a later answer of me', async () => {
    const me = deferred<null>();
    const fake = start((f) => f.core.me.mockReturnValue(me.promise));
    await waitFor(() => expect(fake.log).toContain('me'));
    emitted(fake, 'signed-in', alice);
    me.resolve(null);
    await flush();
    expect(screen.getByRole('heading', { name: 'My Library' })).toBeTruthy();
  });

  it('renders in Persian from the Persian table', async () => {
    start((f) => f.core.me.mockResolvedValue(alice), 'fa');
    expect(await screen.findByRole('heading', { name: 'کتابخانه من' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'خروج' })).toBeTruthy();
  });
});

describe('open requests', () => {
  it('a parked link is opened once the library is up', async () => {
    const fake = start((f) => {
      f.core.takePendingLink.mockResolvedValue('doc-1');
      f.core.me.mockResolvedValue(alice);
    });
    await screen.findByText('1 / 40');
    expect(fake.log.filter((c) => c.startsWith('open_pdf'))).toEqual(['open_pdf doc-1']);
    expect(fake.log).not.toContain('library 1');
  });

  it('a link that arrives on the sign-in screen is opened right after signing in', async () => {
    const fake = start();
    await screen.findByRole('heading', { name: 'Sign in' });
    emitted(fake, 'open-pdf', 'doc-1');
    expect(fake.log).not.toContain('open_pdf doc-1');
    emitted(fake, 'signed-in', alice);
    await screen.findByText('1 / 40');
    expect(fake.log).toContain('open_pdf doc-1');
  });

  it('of two links before the library is up only the second is opened', async () => {
    const me = deferred<typeof alice>();
    const fake = start((f) => f.core.me.mockReturnValue(me.promise));
    await waitFor(() => expect(fake.log).toContain('me'));
    emitted(fake, 'open-pdf', 'doc-1');
    emitted(fake, 'open-pdf', 'doc-2');
    me.resolve(alice);
    await screen.findByText('1 / 40');
    expect(fake.log.filter((c) => c.startsWith('open_pdf'))).toEqual(['open_pdf doc-2']);
  });

  it('a link for the document already shown changes nothing', async () => {
    const fake = start((f) => {
      f.core.takePendingLink.mockResolvedValue('doc-1');
      f.core.me.mockResolvedValue(alice);
    });
    await waitFor(() => expect(fake.log).toContain('get_page 3'));
    const before = [...fake.log];
    emitted(fake, 'open-pdf', 'doc-1');
    await flush();
    expect(fake.log).toEqual(before);
  });

  it('a link for another document closes the shown session before opening the new one', async () => {
    const fake = start((f) => {
      f.core.takePendingLink.mockResolvedValue('doc-1');
      f.core.me.mockResolvedValue(alice);
    });
    await screen.findByText('1 / 40');
    await waitFor(() => expect(fake.log).toContain('get_page 3'));
    fake.log.length = 0;
    emitted(fake, 'open-pdf', 'doc-2');
    await waitFor(() => expect(fake.log).toContain('open_pdf doc-2'));
    expect(fake.log.slice(0, 2)).toEqual(['close_session', 'open_pdf doc-2']);
  });

  it('the open button of an item shows the reader, and closing it shows the library again', async () => {
    const fake = start((f) => {
      f.core.me.mockResolvedValue(alice);
      f.core.library.mockResolvedValue({
        items: [{ id: 'doc-7', title: 'Atlas', delivery: 'PAGES', availability: 'AVAILABLE', allowOffline: false }],
        meta: { page: 1, limit: 20, total: 1, totalPages: 1 },
      });
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Open' }));
    expect(await screen.findByText('1 / 40')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(await screen.findByRole('heading', { name: 'My Library' })).toBeTruthy();
    expect(fake.log).toContain('open_pdf doc-7');
    // The list starts afresh after the session was closed.
    await waitFor(() => expect(fake.log.at(-1)).toBe('library 1'));
    expect(fake.log.at(-2)).toBe('close_session');
  });

  it('a reload finds the reader where the address says, which follows every turn and is cleared at closing', async () => {
    history.replaceState(null, '', '#read=doc-7&page=5');
    try {
      const fake = start((f) => f.core.me.mockResolvedValue(alice));
      expect(await screen.findByText('5 / 40')).toBeTruthy();
      await waitFor(() => expect(fake.log).toContain('get_page 5'));
      expect(fake.log.filter((call) => /^(open_pdf|seek|get_page)/.test(call))[0]).toBe('open_pdf doc-7');
      fireEvent.click(screen.getByRole('button', { name: 'Next' }));
      await waitFor(() => expect(location.hash).toBe('#read=doc-7&page=6'));
      fireEvent.click(screen.getByRole('button', { name: 'Close' }));
      expect(await screen.findByRole('heading', { name: 'My Library' })).toBeTruthy();
      expect(location.hash).toBe('');
    } finally {
      history.replaceState(null, '', location.pathname);
    }
  });

  it('a page the document does not have opens it at page 1', async () => {
    history.replaceState(null, '', '#read=doc-7&page=41');
    try {
      start((f) => f.core.me.mockResolvedValue(alice));
      expect(await screen.findByText('1 / 40')).toBeTruthy();
    } finally {
      history.replaceState(null, '', location.pathname);
    }
  });

  it('closing gives the focus back to the open button of the document that was read', async () => {
    start((f) => {
      f.core.me.mockResolvedValue(alice);
      f.core.library.mockResolvedValue({
        items: [
          { id: 'doc-6', title: 'Atlas', delivery: 'PAGES', availability: 'AVAILABLE', allowOffline: false },
          { id: 'doc-7', title: 'Beacon', delivery: 'PAGES', availability: 'AVAILABLE', allowOffline: false },
        ],
        meta: { page: 1, limit: 20, total: 2, totalPages: 1 },
      });
    });
    const opens = await screen.findAllByRole('button', { name: 'Open' });
    fireEvent.click(opens[1]!);
    await screen.findByText('1 / 40');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await screen.findByRole('heading', { name: 'My Library' });
    await waitFor(() => expect(document.activeElement).toBe(screen.getAllByRole('button', { name: 'Open' })[1]));
  });

  // Close is pressed while a page fetch is in flight; a link arrives before the close has finished.
  it.each([
    ['another document', 'doc-2'],
    ['the document being closed', 'doc-1'],
  ])('a link for %s during a close opens it, and it stays open', async (_case, linked) => {
    const fake = start((f) => {
      f.core.takePendingLink.mockResolvedValue('doc-1');
      f.core.me.mockResolvedValue(alice);
    });
    await screen.findByText('1 / 40');
    await waitFor(() => expect(fake.log).toContain('get_page 3'));
    const page = deferred<PageBytes>();
    fake.core.getPage.mockReturnValueOnce(page.promise);
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(fake.log.at(-1)).toBe('get_page 4'));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await flush();
    emitted(fake, 'open-pdf', linked);
    await flush();
    page.resolve(new Uint8Array([4]));
    await waitFor(() => expect(fake.log.filter((c) => c === `open_pdf ${linked}`).length).toBe(linked === 'doc-1' ? 2 : 1));
    await screen.findByText('1 / 40');
    await flush(50);
    // The reader stays, its session was opened after the old one closed, and nothing closed it since.
    expect(screen.queryByRole('heading', { name: 'My Library' })).toBeNull();
    expect(screen.getByText('1 / 40')).toBeTruthy();
    const lastOpen = fake.log.lastIndexOf(`open_pdf ${linked}`);
    expect(fake.log.slice(0, lastOpen)).toContain('close_session');
    expect(fake.log.slice(lastOpen)).not.toContain('close_session');
  });
});

describe('sign-in screen', () => {
  async function signInScreen(configure: (f: FakeBridge) => void = () => undefined, lang: 'en' | 'fa' = 'en') {
    const fake = start(configure, lang);
    await screen.findByRole('heading', { name: lang === 'en' ? 'Sign in' : 'ورود' });
    return fake;
  }

  it('waits for the browser after the button is pressed', async () => {
    const fake = await signInScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in in your browser' }));
    expect(await screen.findByText('Waiting for you to sign in in the browser…')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Open the browser again' }));
    await flush();
    expect(fake.log.filter((c) => c === 'start_browser_login')).toHaveLength(2);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a failing start shows its translated message and stops waiting', async () => {
    await signInScreen((f) => f.core.startBrowserLogin.mockRejectedValue(new Error('Forbidden')), 'fa');
    fireEvent.click(screen.getByRole('button', { name: 'ورود در مرورگر' }));
    expect((await screen.findByRole('alert')).textContent).toBe('دسترسی مجاز نیست.');
    expect(screen.queryByText('منتظر ورود شما در مرورگر…')).toBeNull();
    expect(screen.getByRole('button', { name: 'ورود در مرورگر' })).toBeTruthy();
  });

  it('a sign-in-failed event while waiting shows the failure and the first label again', async () => {
    const fake = await signInScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Sign in in your browser' }));
    await screen.findByText('Waiting for you to sign in in the browser…');
    emitted(fake, 'sign-in-failed', 'The sign-in link was not expected');
    expect((await screen.findByRole('alert')).textContent).toBe('The sign-in link was not expected');
    expect(screen.queryByText('Waiting for you to sign in in the browser…')).toBeNull();

    // Pressing again clears the failure.
    fireEvent.click(screen.getByRole('button', { name: 'Sign in in your browser' }));
    await screen.findByText('Waiting for you to sign in in the browser…');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('the pressed button keeps the keyboard, made anew and described by the waiting line, then by the failure', async () => {
    const fake = await signInScreen();
    const describedBy = (e: Element) =>
      e
        .getAttribute('aria-describedby')!
        .split(' ')
        .map((id) => document.getElementById(id)?.textContent ?? '')
        .join(' ')
        .trim();
    const first = screen.getByRole('button', { name: 'Sign in in your browser' });
    first.focus();
    fireEvent.click(first);
    const again = await screen.findByRole('button', { name: 'Open the browser again' });
    expect([document.activeElement === again, again === first, describedBy(again)]).toEqual([
      true,
      false,
      'Waiting for you to sign in in the browser…',
    ]);
    expect(screen.getByRole('status').textContent).toBe('Waiting for you to sign in in the browser…');
    emitted(fake, 'sign-in-failed', 'The sign-in link was not expected');
    const back = await screen.findByRole('button', { name: 'Sign in in your browser' });
    expect([document.activeElement === back, describedBy(back)]).toEqual([true, 'The sign-in link was not expected']);
  });

  it('a signed-in event leaves for the library', async () => {
    const fake = await signInScreen();
    emitted(fake, 'signed-in', alice);
    expect(await screen.findByText('alice@example.org')).toBeTruthy();
  });

  it('shows the Persian texts with their non-joiners', async () => {
    await signInScreen(undefined, 'fa');
    expect(screen.getByText(/^در صفحه\u200cی ورود خود سرور/).textContent).toContain(`می${ZWNJ}شود`);
  });
});

describe('sign-out', () => {
  it('returns to the sign-in screen once logout has finished', async () => {
    const fake = start((f) => f.core.me.mockResolvedValue(alice));
    fireEvent.click(await screen.findByRole('button', { name: 'Sign out' }));
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeTruthy();
    expect(fake.log).toContain('logout');
  });

  const kept = 'Your sign-in could not be removed from the system keyring. Unlock the keyring and sign out again.';
  it.each([
    ['en', kept, 'Sign out', 'My Library'],
    ['fa', 'ورود شما از دسته\u200cکلید سیستم پاک نشد. قفل دسته\u200cکلید را باز کنید و دوباره خارج شوید.', 'خروج', 'کتابخانه من'],
  ] as const)('a failing logout keeps the library and says why (%s)', async (lang, shown, signOut, heading) => {
    const fake = start((f) => {
      f.core.me.mockResolvedValue(alice);
      f.core.logout.mockRejectedValueOnce(new Error(kept));
    }, lang);
    fireEvent.click(await screen.findByRole('button', { name: signOut }));
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(screen.getByRole('heading', { name: heading })).toBeTruthy();

    // Once the keyring lets go, signing out again works and the message goes with the screen.
    fireEvent.click(screen.getByRole('button', { name: signOut }));
    await waitFor(() => expect(screen.queryByRole('heading', { name: heading })).toBeNull());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(fake.log.filter((entry) => entry === 'logout')).toHaveLength(2);
  });
});

it('drops its event subscriptions when it goes away', async () => {
  const fake = start();
  await screen.findByRole('heading', { name: 'Sign in' });
  expect(fake.listenerCount()).toBe(3);
  fake.unmount();
  expect(fake.listenerCount()).toBe(0);
});
