import { act, fireEvent, screen, waitFor } from '@testing-library/preact';
import type { PageBytes, PagesSession } from '../bridge/types';
import { deferred, flush } from '../test/deferred';
import { createFakeBridge, session, type FakeBridge } from '../test/fakeBridge';
import { fakeImageDecoding, pageAnswers } from '../test/imageDecoding';
import { renderWith } from '../test/render';
import { ReaderScreen } from './ReaderScreen';

type Lang = 'en' | 'fa';

function openReader(configure: (f: FakeBridge) => void = () => undefined, lang: Lang = 'en') {
  const fake = createFakeBridge();
  configure(fake);
  const onBack = vi.fn();
  const view = renderWith(<ReaderScreen pdfId="doc-a" onBack={onBack} />, { bridge: fake.bridge, lang });
  return { ...fake, ...view, onBack };
}

const counter = () => screen.getByText(/^\d+ \/ \d+$/).textContent;
const pageBox = (name = 'Go to page') => screen.getByRole('textbox', { name }) as HTMLInputElement;
/** The layer over the page area that takes the keyboard for the page (the scrolling element is named alike). */
const scroller = () => screen.getByRole('img').closest('[tabindex="0"]') as HTMLElement;
const pageLayer = (name: string) => screen.getAllByRole('region', { name }).find((e) => e.tabIndex === -1)!;

/** Opens the default 40-page document and waits until page 1 and its neighbours are in. */
async function readerOnPage1(configure?: (f: FakeBridge) => void, lang: Lang = 'en') {
  const opened = openReader(configure, lang);
  await waitFor(() => expect(opened.log).toContain('get_page 3'));
  await flush();
  return opened;
}

async function goToPage(page: number) {
  fireEvent.input(pageBox(), { target: { value: String(page) } });
  fireEvent.keyDown(pageBox(), { key: 'Enter' });
  await waitFor(() => expect(counter()).toBe(`${page} / 40`));
}

describe('opening', () => {
  it.each<[Lang, string]>([
    ['en', 'This document has no pages'],
    ['fa', 'این سند صفحه\u200cای ندارد'],
  ])('%s: a document of no pages says so, asks for none, and offers no turn', async (lang, text) => {
    const opened = openReader((f) => f.core.openPdf.mockResolvedValue(session({ pageCount: 0 })), lang);
    expect(await screen.findByText(text)).toBeTruthy();
    await flush();
    expect(counter()).toBe('0 / 0');
    expect(opened.log.filter((entry) => entry.startsWith('get_page') || entry.startsWith('seek'))).toEqual([]);
  });

  it('shows the opening line, then the title, the counter and the first page', async () => {
    const answer = deferred<PagesSession>();
    openReader((f) => f.core.openPdf.mockReturnValue(answer.promise));
    expect(screen.getByText('Opening…')).toBeTruthy();
    answer.resolve(session({ title: 'A rather long title', pageCount: 12 }));
    expect(await screen.findByRole('heading', { name: 'A rather long title' })).toBeTruthy();
    expect(counter()).toBe('1 / 12');
    const image = (await screen.findByRole('img')) as HTMLImageElement;
    expect(image.alt).toBe('Page 1');
    expect(image.src).toMatch(/^blob:/);
  });

  it('shows the loading line while the current page has no image', async () => {
    const page = deferred<PageBytes>();
    openReader((f) => f.core.getPage.mockReturnValue(page.promise), 'fa');
    expect(await screen.findByText('در حال بارگذاری صفحه\u200cی 1…')).toBeTruthy();
    page.resolve(new Uint8Array([1]));
    expect(((await screen.findByRole('img')) as HTMLImageElement).alt).toBe('صفحه 1');
  });

  it('a failed open offers to try again, which opens anew', async () => {
    const fake = openReader((f) => f.core.openPdf.mockRejectedValueOnce(new Error('Access denied')), 'fa');
    expect((await screen.findByRole('alert')).textContent).toBe('دسترسی به این سند مجاز نیست.');
    fireEvent.click(screen.getByRole('button', { name: 'تلاش دوباره' }));
    expect(await screen.findByText('1 / 40')).toBeTruthy();
    expect(fake.log.slice(0, 3)).toEqual(['open_pdf doc-a', 'close_session', 'open_pdf doc-a']);
  });

  it('back from a failed open leaves and ends the session', async () => {
    const fake = openReader((f) => f.core.openPdf.mockRejectedValue(new Error('Not a valid document')));
    await screen.findByText('Not a valid document');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(fake.onBack).toHaveBeenCalled();
    fake.unmount();
    expect(fake.log).toEqual(['open_pdf doc-a', 'close_session']);
  });

  it('leaving while the open is in flight closes the session that arrives late', async () => {
    const answer = deferred<PagesSession>();
    const fake = openReader((f) => f.core.openPdf.mockReturnValue(answer.promise));
    await waitFor(() => expect(fake.log).toEqual(['open_pdf doc-a']));
    fake.unmount();
    answer.resolve(session());
    await flush();
    expect(fake.log.at(-1)).toBe('close_session');
    expect(fake.log).not.toContain('get_page 1');
  });
});

describe('closing', () => {
  it('leaves only after the fetch in flight has finished and the session is closed', async () => {
    const fake = await readerOnPage1();
    const page = deferred<PageBytes>();
    fake.core.getPage.mockReturnValueOnce(page.promise);
    const closed = deferred();
    fake.core.closeSession.mockReturnValueOnce(closed.promise);
    // Page 2 is held: the turn seeks onto it and fetches the newly missing neighbour, 4.
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(fake.log.at(-1)).toBe('get_page 4'));

    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await flush();
    expect(fake.log.at(-1)).toBe('get_page 4');
    page.resolve(new Uint8Array([4]));
    await waitFor(() => expect(fake.log.at(-1)).toBe('close_session'));
    expect(fake.onBack).not.toHaveBeenCalled();
    closed.resolve();
    await waitFor(() => expect(fake.onBack).toHaveBeenCalled());
    fake.unmount();
    expect(fake.log.filter((c) => c === 'close_session')).toHaveLength(1);
  });
});

describe('toolbar', () => {
  it('disables Previous on the first page and Next on the last', async () => {
    await readerOnPage1();
    const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
    expect(button('Previous').disabled).toBe(true);
    expect(button('Next').disabled).toBe(false);
    await goToPage(40);
    expect(button('Next').disabled).toBe(true);
    expect(button('Previous').disabled).toBe(false);
  });

  it('announces the counter politely and follows it in the page box', async () => {
    await readerOnPage1();
    const live = screen.getByText('1 / 40').closest('[aria-live]')!;
    expect([live.getAttribute('aria-live'), live.getAttribute('role')]).toEqual(['polite', 'status']);
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(counter()).toBe('2 / 40'));
    expect(pageBox().value).toBe('2');
  });

  it.each([
    ['0', '0'],
    ['one past the last page', '41'],
    ['a fraction', '2.5'],
    ['Persian digits', '۱۲'],
    ['an empty box', ''],
    ['letters', 'abc'],
    ['a sign', '+5'],
  ])('Enter with %s does nothing and keeps the text', async (_case, text) => {
    const fake = await readerOnPage1();
    const calls = fake.log.length;
    fireEvent.input(pageBox(), { target: { value: text } });
    fireEvent.keyDown(pageBox(), { key: 'Enter' });
    await flush();
    expect(counter()).toBe('1 / 40');
    expect(pageBox().value).toBe(text);
    expect(fake.log).toHaveLength(calls);
  });

  it('Enter with ASCII digits and surrounding spaces goes to that page', async () => {
    const fake = await readerOnPage1();
    fireEvent.input(pageBox(), { target: { value: ' 25 ' } });
    fireEvent.keyDown(pageBox(), { key: 'Enter' });
    await waitFor(() => expect(counter()).toBe('25 / 40'));
    expect(pageBox().value).toBe('25');
    await waitFor(() => expect(fake.log).toContain('get_page 27'));
    expect(fake.log).toContain('seek 25');
  });

  it('the zoom list offers the four levels; another level refetches the current page first', async () => {
    const fake = await readerOnPage1();
    const zoom = screen.getByRole('combobox', { name: 'Zoom' }) as HTMLSelectElement;
    expect([...zoom.options].map((o) => o.textContent)).toEqual(['100%', '150%', '200%', '300%']);
    expect(zoom.value).toBe('1');
    const calls = fake.log.length;

    fireEvent.change(zoom, { target: { value: '1' } });
    await flush();
    expect(fake.log).toHaveLength(calls);

    const page = deferred<PageBytes>();
    fake.core.getPage.mockReturnValueOnce(page.promise);
    fireEvent.change(zoom, { target: { value: '1.5' } });
    expect(await screen.findByText('Loading page 1…')).toBeTruthy();
    expect(screen.queryByRole('img')).toBeNull();
    page.resolve(new Uint8Array([1]));
    await waitFor(() => expect(fake.log.length).toBe(calls + 3));
    expect(fake.log.slice(calls)).toEqual(['get_page 1', 'get_page 2', 'get_page 3']);
    expect(fake.core.getPage.mock.calls.slice(-3).map(([, request]) => request)).toEqual([
      { focus: true, scale: 1.5 },
      { focus: false, scale: 1.5 },
      { focus: false, scale: 1.5 },
    ]);
  });

  it('a failed page shows its message with a retry that fetches it again', async () => {
    const fake = openReader((f) => f.core.getPage.mockRejectedValueOnce(new Error('No such page')), 'fa');
    expect((await screen.findByRole('alert')).textContent).toContain('چنین صفحه\u200cای وجود ندارد.');
    expect(screen.queryByText(/در حال بارگذاری/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'تلاش دوباره' }));
    await screen.findByRole('img');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(fake.log.filter((c) => c === 'get_page 1')).toHaveLength(2);
  });
});

it('decodes ahead the page shown and the next one in the reading direction (forward after a jump), and lets go of the rest', async () => {
  const decode = vi.spyOn(HTMLImageElement.prototype, 'decode').mockResolvedValue(undefined);
  const fake = await readerOnPage1((f) => f.core.openPdf.mockResolvedValue(session({ window: 3 })));
  const images = () => decode.mock.contexts.map((image) => image as HTMLImageElement);
  const live = () => images().flatMap((image) => image.getAttribute('src') ?? []);
  const shown = () => screen.getByRole('img').getAttribute('src')!;
  const turn = async (name: 'Next' | 'Previous', page: number) => {
    fireEvent.click(screen.getByRole('button', { name }));
    await waitFor(() => expect(counter()).toBe(`${page} / 40`));
  };
  /** The page shown and one other are decoded; that other one, the page decoded ahead, is returned. */
  const decodedAhead = async () => {
    await waitFor(() => expect(live()).toHaveLength(2));
    expect(live()).toContain(shown());
    return live().find((url) => url !== shown())!;
  };
  await waitFor(() => expect(fake.log).toContain('get_page 4'));
  await decodedAhead();
  await goToPage(3);
  const page3 = shown();
  const page4 = await decodedAhead();
  // Forward: the page decoded ahead is the one turned to, and the page left behind lets go of its bitmap.
  await turn('Next', 4);
  expect(shown()).toBe(page4);
  expect(await decodedAhead()).not.toBe(page3);
  // Back: the page turned back to and the one before it are decoded, the page turned from is let go.
  await turn('Previous', 3);
  expect(shown()).toBe(page3);
  const page2 = await decodedAhead();
  expect(page2).not.toBe(page4);
  await turn('Previous', 2);
  expect(shown()).toBe(page2);
  // A jump says nothing of the reading direction: after one back, the page decoded ahead is the next one.
  await goToPage(9);
  await goToPage(5);
  const page6 = await decodedAhead();
  await turn('Next', 6);
  expect(shown()).toBe(page6);
  decode.mockRestore();
});

describe('a page answer that is not an image', () => {
  const picture = pageAnswers.find((answer) => answer.decodes)!.bytes;
  const wrong = pageAnswers.filter((answer) => !answer.decodes);
  let decoding: ReturnType<typeof fakeImageDecoding>;
  beforeEach(() => {
    decoding = fakeImageDecoding();
  });
  afterEach(() => decoding.restore());

  const pagesAnswering = (f: FakeBridge, wrongPages: Map<number, PageBytes>) =>
    f.core.getPage.mockImplementation(async (page) => {
      const bytes = wrongPages.get(page);
      wrongPages.delete(page);
      return bytes ?? picture;
    });
  const pageImage = () => screen.queryByRole('img');

  it('the fake decodes as the engine does', async () => {
    for (const { what, bytes, decodes } of pageAnswers) {
      const image = new Image();
      image.src = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
      expect(await image.decode().then(() => true, () => false), what).toBe(decodes);
    }
  });

  it.each(wrong.map(({ what, bytes }) => [what, bytes] as const))(
    '%s for the page shown: the error line with Try again, its address let go; Try again asks the core again',
    async (_what, bytes) => {
      const revoke = vi.spyOn(URL, 'revokeObjectURL');
      const fake = openReader((f) => pagesAnswering(f, new Map([[1, bytes]])), 'fa');
      expect((await screen.findByRole('alert')).textContent).toContain('پاسخ سرور برای این صفحه تصویر نیست.');
      expect(pageImage()).toBeNull();
      expect(screen.queryByText(/در حال بارگذاری/)).toBeNull();
      expect(counter()).toBe('1 / 40');
      const broken = (decoding.decode.mock.contexts[0] as HTMLImageElement).getAttribute('src');
      expect(revoke).toHaveBeenCalledWith(broken);

      fireEvent.click(screen.getByRole('button', { name: 'تلاش دوباره' }));
      await waitFor(() => expect(pageImage()).not.toBeNull());
      expect(screen.queryByRole('alert')).toBeNull();
      expect(fake.log.filter((c) => c === 'get_page 1')).toHaveLength(2);
      expect(pageImage()!.getAttribute('src')).not.toBe(broken);
      revoke.mockRestore();
    },
  );

  it('a neighbour that does not decode is let go quietly, and fetched anew when it is turned to', async () => {
    const fake = openReader((f) => pagesAnswering(f, new Map([[2, wrong[0]!.bytes]])));
    await waitFor(() => expect(fake.log).toContain('get_page 3'));
    await waitFor(() => expect(decoding.decode).toHaveBeenCalledTimes(2));
    await flush();
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(fake.log.filter((c) => c === 'get_page 2')).toHaveLength(2));
    await waitFor(() => expect(pageImage()).not.toBeNull());
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('the engine telling the page area its image failed is the same failure', async () => {
    openReader();
    const image = (await screen.findByRole('img')) as HTMLImageElement;
    fireEvent.error(image);
    expect((await screen.findByRole('alert')).textContent).toContain('The server sent a page that is not an image');
    expect(pageImage()).toBeNull();
  });
});

describe('the error line', () => {
  it('cuts a message of any length as the library does, and wraps it anywhere', async () => {
    const message = 'Too many requests: '.padEnd(100_000, 'x');
    openReader((f) => f.core.getPage.mockRejectedValueOnce(new Error(message)));
    const alert = await screen.findByRole('alert');
    const text = alert.querySelector('p')!;
    expect(text.textContent).toBe(`${message.slice(0, 1000)}…`);
    expect(text.className).toContain('[overflow-wrap:anywhere]');
    expect(text.getAttribute('dir')).toBe('auto');
    expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
  });
});

describe('keyboard', () => {
  it.each<[Lang, string, number]>([
    ['en', 'ArrowRight', 6],
    ['en', 'ArrowLeft', 4],
    ['en', 'PageDown', 6],
    ['en', 'PageUp', 4],
    ['fa', 'ArrowRight', 4],
    ['fa', 'ArrowLeft', 6],
    ['fa', 'PageDown', 6],
    ['fa', 'PageUp', 4],
  ])('%s: %s from page 5 goes to page %i', async (lang, key, expected) => {
    await readerOnPage1(undefined, lang);
    const box = pageBox(lang === 'en' ? 'Go to page' : 'رفتن به صفحه');
    fireEvent.input(box, { target: { value: '5' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    await waitFor(() => expect(counter()).toBe('5 / 40'));
    // Pressed while the page box has the focus: the window still hears it.
    const shown = pageBox(lang === 'en' ? 'Go to page' : 'رفتن به صفحه');
    shown.focus();
    fireEvent.keyDown(shown, { key });
    await waitFor(() => expect(counter()).toBe(`${expected} / 40`));
  });

  it.each([
    ['Control', { ctrlKey: true }],
    ['Alt', { altKey: true }],
    ['Meta', { metaKey: true }],
  ])('page-turn keys do nothing while %s is held', async (_name, modifier) => {
    const fake = await readerOnPage1();
    const calls = fake.log.length;
    for (const key of ['ArrowLeft', 'ArrowRight', 'PageDown', 'PageUp']) {
      fireEvent.keyDown(window, { key, ...modifier });
    }
    await flush();
    expect(counter()).toBe('1 / 40');
    expect(fake.log).toHaveLength(calls);
  });

  it('the page area has the keyboard once the document is shown, and scrolls with it', async () => {
    await readerOnPage1();
    const area = screen.getByRole('img').closest('[tabindex]') as HTMLElement;
    expect(document.activeElement).toBe(pageLayer('Page 1'));
    const moves: unknown[] = [];
    area.scrollBy = ((options: ScrollToOptions) => void moves.push(['by', options.top])) as typeof area.scrollBy;
    area.scrollTo = ((options: ScrollToOptions) => void moves.push(['to', options.top])) as typeof area.scrollTo;
    Object.defineProperty(area, 'clientHeight', { value: 600 });
    Object.defineProperty(area, 'scrollHeight', { value: 2000 });
    // Midway down the page: at its edges these keys scroll on to the next or previous page.
    area.scrollTop = 500;
    for (const [key, shiftKey] of [['ArrowDown', false], ['ArrowUp', false], [' ', false], [' ', true], ['End', false], ['Home', false]] as const) {
      fireEvent.keyDown(area, { key, shiftKey });
    }
    expect(moves).toEqual([['by', 40], ['by', -40], ['by', 560], ['by', -560], ['to', 2000], ['to', 0]]);
    // While a number is being typed into the page-number box, the same keys edit the text instead.
    moves.length = 0;
    fireEvent.input(pageBox(), { target: { value: '12' } });
    fireEvent.keyDown(pageBox(), { key: 'Home' });
    fireEvent.keyDown(pageBox(), { key: ' ' });
    expect(moves).toEqual([]);
    expect(counter()).toBe('1 / 40');
  });

  it('every turn or jump shows the new page from its top and start edge', async () => {
    await readerOnPage1();
    const area = screen.getByRole('img').closest('[tabindex]') as HTMLElement;
    for (const turn of [() => fireEvent.click(screen.getByRole('button', { name: 'Next' })), () => goToPage(30)]) {
      area.scrollTop = 500;
      area.scrollLeft = 300;
      await turn();
      await flush();
      expect([area.scrollTop, area.scrollLeft]).toEqual([0, 0]);
    }
  });

  it('stops listening once the reader is gone', async () => {
    const fake = await readerOnPage1();
    fake.unmount();
    await flush();
    expect(fake.log.at(-1)).toBe('close_session');
    const calls = fake.log.length;
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
    });
    await flush();
    expect(fake.log).toHaveLength(calls);
  });
});

it('lays out a title of any length cut to its limit in the toolbar', async () => {
  openReader((f) => f.core.openPdf.mockResolvedValue(session({ title: 'W'.repeat(100_000) })));
  expect((await screen.findByRole('heading')).textContent).toBe(`${'W'.repeat(300)}…`);
});

/** What a screen reader reads after an element's name: the texts its aria-describedby names. */
const descriptionOf = (element: Element) =>
  (element.getAttribute('aria-describedby') ?? '')
    .split(' ')
    .map((id) => document.getElementById(id)?.textContent ?? '')
    .join(' ')
    .trim();

describe('what a screen reader is told', () => {
  // Only a focus event on a new object reaches one: each turn hands the focus to a new element that names the page.
  it('the page has the keyboard at opening, named by its alternative text and described by the title and counter', async () => {
    await readerOnPage1();
    const focused = document.activeElement!;
    expect([focused.getAttribute('role'), focused.getAttribute('aria-label'), descriptionOf(focused)]).toEqual([
      'region',
      'Page 1',
      'Atlas 1 / 40',
    ]);
  });

  it.each<[string, () => HTMLElement, (from: HTMLElement) => void | Promise<void>, string, string]>([
    ['PageDown on the page', () => pageLayer('Page 1'), (e) => void fireEvent.keyDown(e, { key: 'PageDown' }), 'region', 'Page 2'],
    ['the Next button', () => screen.getByRole('button', { name: 'Next' }), (e) => void fireEvent.click(e), 'button', 'Next'],
    ['the page box', () => pageBox(), () => goToPage(2), 'region', 'Page 2'],
    ['PageDown after Tab to the page', () => {
      fireEvent.keyDown(window, { key: 'Tab' });
      return scroller();
    }, (e) => void fireEvent.keyDown(e, { key: 'PageDown' }), 'region', 'Page 2'],
    ['PageDown after a press on the page', () => screen.getByRole('img'), (e) => {
      fireEvent.mouseDown(e);
      fireEvent.keyDown(document.activeElement!, { key: 'PageDown' });
    }, 'region', 'Page 2'],
  ])('a turn by %s leaves the keyboard on a new element that says the new page', async (_how, holder, turn, role, name) => {
    await readerOnPage1();
    const before = holder();
    before.focus();
    await turn(before);
    await waitFor(() => expect(counter()).toBe('2 / 40'));
    const after = document.activeElement as HTMLElement;
    expect(role === 'region' ? pageLayer(name) : screen.getByRole(role, { name })).toBe(after);
    // A new object, described by the counter alone: the title was said at opening.
    expect([after === before, descriptionOf(after)]).toEqual([false, '2 / 40']);
  });

  it('a jump by the page box gives the page the keyboard; a page still on its way is described by its loading line', async () => {
    await readerOnPage1((f) =>
      f.core.getPage.mockImplementation((page: number) =>
        page <= 3 ? Promise.resolve(new Uint8Array([page])) : new Promise<PageBytes>(() => undefined),
      ),
    );
    pageBox().focus();
    await goToPage(20);
    expect(document.activeElement).toBe(pageLayer('Page 20'));
    expect(descriptionOf(document.activeElement!)).toBe('20 / 40 Loading page 20…');
    fireEvent.keyDown(pageLayer('Page 20'), { key: 'PageDown' });
    await waitFor(() => expect(counter()).toBe('21 / 40'));
    expect(document.activeElement).toBe(pageLayer('Page 21'));
    expect(descriptionOf(document.activeElement!)).toBe('21 / 40 Loading page 21…');
  });

  it('an error line gives the keyboard to its Try again, described by the line; once it is gone the page has it', async () => {
    await readerOnPage1((f) =>
      f.core.getPage.mockImplementation((page: number) =>
        page === 5 ? Promise.reject(new Error('Access denied')) : Promise.resolve(new Uint8Array([page])),
      ),
    );
    pageLayer('Page 1').focus();
    await goToPage(5);
    const retry = await screen.findByRole('button', { name: 'Try again' });
    await waitFor(() => expect(document.activeElement).toBe(retry));
    expect(descriptionOf(retry)).toBe('Access denied');
    fireEvent.keyDown(retry, { key: 'PageUp' });
    await waitFor(() => expect(counter()).toBe('4 / 40'));
    expect(document.activeElement).toBe(pageLayer('Page 4'));
  });

  it('an error line leaves the keyboard in the page box while a number is typed into it', async () => {
    // Page 1's neighbour fails while the reader is typing a page number.
    let failNeighbour: (reason: Error) => void = () => undefined;
    const opened = openReader((f) =>
      f.core.getPage.mockImplementation((page: number) =>
        page === 2 ? new Promise((_, reject) => (failNeighbour = reject)) : Promise.resolve(new Uint8Array([page])),
      ),
    );
    await waitFor(() => expect(opened.log).toContain('get_page 2'));
    pageBox().focus();
    fireEvent.input(pageBox(), { target: { value: '1' } });
    failNeighbour(new Error('could not reach the server'));
    await screen.findByRole('button', { name: 'Try again' });
    await flush();
    expect(document.activeElement).toBe(pageBox());
  });

  it('a failed open gives the keyboard to Try again, described by the message', async () => {
    openReader((f) => f.core.openPdf.mockRejectedValueOnce(new Error('Access denied')), 'fa');
    const retry = await screen.findByRole('button', { name: 'تلاش دوباره' });
    expect(document.activeElement).toBe(retry);
    expect(descriptionOf(retry)).toBe('دسترسی به این سند مجاز نیست.');
  });
});
