import { fireEvent, screen, waitFor, within } from '@testing-library/preact';
import type { LibraryItem, Paginated } from '../bridge/types';
import { deferred } from '../test/deferred';
import { createFakeBridge, item, listing } from '../test/fakeBridge';
import { renderWith } from '../test/render';
import { LibraryList } from './LibraryList';

function showList(answer: (page: number) => Promise<Paginated<LibraryItem>>, lang: 'en' | 'fa' = 'en') {
  const fake = createFakeBridge();
  fake.core.library.mockImplementation(answer);
  const onOpen = vi.fn();
  renderWith(<LibraryList onOpen={onOpen} />, { bridge: fake.bridge, lang });
  return { ...fake, onOpen };
}

/** Items 10 per page, as many pages as asked. */
const pages = (totalPages: number) => async (page: number) =>
  listing([item({ id: `doc-${page}`, title: `Title ${page}` })], page, totalPages, totalPages * 10);

describe('item cards', () => {
  it.each([
    ['EXPIRED', 'PAGES', 'Access has ended', false],
    ['EXPIRED', 'FILE', 'Access has ended', false],
    ['AVAILABLE', 'PAGES', 'Streamed page by page', true],
    ['AVAILABLE', 'FILE', 'Needs the file viewer, which is not available yet', false],
    ['PENDING', 'PAGES', 'Streamed page by page', false],
    ['PENDING', 'OTHER', 'Needs the file viewer, which is not available yet', false],
  ])('availability %s, delivery %s: %s, open enabled %s', async (availability, delivery, status, enabled) => {
    const { onOpen } = showList(async () => listing([item({ id: 'doc-x', title: 'Atlas', availability, delivery })]));
    expect(await screen.findByText(status)).toBeTruthy();
    // As a screen reader meets it: the card by its title, its button described by the title and the status line.
    const card = screen.getByRole('listitem', { name: 'Atlas' });
    const open = within(card).getByRole('button', { name: 'Open', description: `Atlas ${status}` }) as HTMLButtonElement;
    expect(open.disabled).toBe(!enabled);
    fireEvent.click(open);
    expect(onOpen.mock.calls).toEqual(enabled ? [['doc-x']] : []);
  });

  it.each([
    ['missing', undefined, false],
    ['null', null, false],
    ['empty', '', false],
    ['given', 'A short guide', true],
  ])('a description that is %s is shown: %s', async (_case, description, shown) => {
    showList(async () => listing([item({ title: 'Atlas', description })]));
    const card = (await screen.findByText('Atlas')).closest('li')!;
    // Title, optional description, status line.
    expect(card.querySelectorAll('p')).toHaveLength(shown ? 2 : 1);
    if (shown) expect(within(card).getByText('A short guide')).toBeTruthy();
  });

  it('names each card and its button by its own title, whatever the ids the server gives', async () => {
    // One document listed twice (shared by two routes), an id with a space, an id that reads like another's.
    const cases = [
      ['shared', 'Atlas'],
      ['shared', 'Atlas, by the second route'],
      ['two words', 'Bestiary'],
      ['item-shared-title', 'Codex'],
    ] as const;
    const { onOpen } = showList(async () => listing(cases.map(([id, title]) => item({ id, title }))));
    await screen.findByText('Codex');
    const cards = screen.getAllByRole('listitem');
    for (const [i, [, title]] of cases.entries()) {
      expect(screen.getAllByRole('listitem', { name: title })).toEqual([cards[i]]);
      expect(within(cards[i]!).getByRole('button', { name: 'Open', description: `${title} Streamed page by page` })).toBeTruthy();
    }
    fireEvent.click(within(cards[2]!).getByRole('button', { name: 'Open' }));
    expect(onOpen.mock.calls).toEqual([['two words']]);
  });

  it('keeps the answer order', async () => {
    showList(async () => listing([item({ id: 'b', title: 'Beta' }), item({ id: 'a', title: 'Alpha' })]));
    await screen.findByText('Beta');
    expect(screen.getAllByRole('heading').map((h) => h.textContent)).toEqual(['Beta', 'Alpha']);
  });
});

describe('empty list and pagination', () => {
  it('an empty listing shows the empty line and no pagination', async () => {
    showList(async () => listing([], 1, 0, 0));
    expect(await screen.findByText('No documents have been shared with you yet.')).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('a single page of items has no pagination', async () => {
    showList(pages(1));
    await screen.findByText('Title 1');
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it.each([
    ['en', 'Page 12 of 15 · 150 total'],
    ['fa', 'صفحه\u200cی ۱۲ از ۱۵ · ۱۵۰ مورد'],
  ] as const)('in %s the line reads %s', async (lang, line) => {
    showList(async () => listing([item()], 12, 15, 150), lang);
    expect(await screen.findByText(line)).toBeTruthy();
  });

  it('moves one page at a time, with each end disabled', async () => {
    const fake = showList(pages(3));
    const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
    await screen.findByText('Page 1 of 3 · 30 total');
    expect(button('Previous').disabled).toBe(true);
    fireEvent.click(button('Next'));
    await screen.findByText('Page 2 of 3 · 30 total');
    fireEvent.click(button('Next'));
    await screen.findByText('Page 3 of 3 · 30 total');
    expect(button('Next').disabled).toBe(true);
    fireEvent.click(button('Previous'));
    await screen.findByText('Title 2');
    expect(fake.log).toEqual(['library 1', 'library 2', 'library 3', 'library 2']);
  });
});

describe('pagination focus', () => {
  it('the button pressed keeps the keyboard on the new page, described by its line; at an end the other one takes it', async () => {
    showList(pages(3));
    const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
    await screen.findByText('Page 1 of 3 · 30 total');
    button('Next').focus();
    fireEvent.click(button('Next'));
    await screen.findByText('Title 2');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Next', description: 'Page 2 of 3 · 30 total' }));
    fireEvent.click(button('Next'));
    await screen.findByText('Title 3');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Previous', description: 'Page 3 of 3 · 30 total' }));
  });
});

describe('failures', () => {
  const message = () => screen.getByRole('alert').querySelector('p')!.textContent;

  it('a failure before any success shows only the error box, whose Try again takes the keyboard and asks again', async () => {
    let fail = true;
    const fake = showList(async (page) => {
      if (fail) throw new Error('could not reach the server');
      return pages(2)(page);
    });
    // As a screen reader meets it: the keyboard on Try again, described by the message.
    const tryAgain = await screen.findByRole('button', { name: 'Try again', description: 'could not reach the server' });
    expect(document.activeElement).toBe(tryAgain);
    expect(message()).toBe('could not reach the server');
    expect(screen.queryByRole('list')).toBeNull();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(screen.queryByText('No documents have been shared with you yet.')).toBeNull();

    // Failing again makes the button anew, so that the failure is news again.
    fireEvent.click(tryAgain);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Try again' })).not.toBe(tryAgain));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Try again' }));

    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await screen.findByText('Title 1');
    expect(screen.queryByRole('alert')).toBeNull();
    // The listing is back: the first card's button has the keyboard.
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Open', description: /^Title 1/ }));
    expect(fake.log).toEqual(['library 1', 'library 1', 'library 1']);
  });

  it('a later failure shows its translation above the listing, which stays; the opposite button recovers', async () => {
    const fake = showList(async (page) => {
      if (page === 3) throw new Error('Access denied');
      return pages(5)(page);
    }, 'fa');
    await screen.findByText('Title 1');
    fireEvent.click(screen.getByRole('button', { name: 'بعدی' }));
    await screen.findByText('Title 2');
    fireEvent.click(screen.getByRole('button', { name: 'بعدی' }));
    await screen.findByRole('alert');
    expect(message()).toBe('دسترسی به این سند مجاز نیست.');
    expect(screen.getByText('Title 2')).toBeTruthy();
    // The line still names page 2 while the buttons act on page 3.
    expect(screen.getByText('صفحه\u200cی ۲ از ۵ · ۵۰ مورد')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'قبلی' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(fake.log).toEqual(['library 1', 'library 2', 'library 3', 'library 2']);
  });
});

it('an answer that arrives after a newer request was made is dropped', async () => {
  const answers = new Map([1, 2].map((page) => [page, deferred<Paginated<LibraryItem>>()]));
  const fake = showList((page) => answers.get(page)!.promise);
  answers.get(1)!.resolve(listing([item({ title: 'Title 1' })], 1, 2, 20));
  await screen.findByText('Title 1');
  answers.set(1, deferred());
  fireEvent.click(screen.getByRole('button', { name: 'Next' }));
  fireEvent.click(screen.getByRole('button', { name: 'Previous' }));
  await waitFor(() => expect(fake.log).toEqual(['library 1', 'library 2', 'library 1']));

  answers.get(1)!.resolve(listing([item({ title: 'Title 1 again' })], 1, 2, 20));
  await screen.findByText('Title 1 again');
  answers.get(2)!.resolve(listing([item({ title: 'Title 2' })], 2, 2, 20));
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(screen.queryByText('Title 2')).toBeNull();
  expect(screen.getByText('Page 1 of 2 · 20 total')).toBeTruthy();
});

describe('server values at their extremes', () => {
  const U32_MAX = 4294967295;

  it('lays out a title and a description of any length cut to their limits', async () => {
    const title = 'W'.repeat(100_000);
    const description = `${'Pneumonoultramicroscopic '.repeat(2000)}${'D'.repeat(200_000)}`;
    showList(async () => listing([item({ title, description })]));
    const heading = await screen.findByRole('heading');
    expect(heading.textContent).toBe(`${'W'.repeat(300)}…`);
    const card = heading.closest('li')!;
    expect(card.querySelectorAll('p')[0].textContent).toBe(`${description.slice(0, 1000)}…`);
  });

  it.each([
    // [case, meta page, totalPages, total, line, previous disabled, next disabled]
    ['the largest counts', 1, U32_MAX, U32_MAX, `Page 1 of ${U32_MAX} · ${U32_MAX} total`, true, false],
    ['a page number beyond the total', U32_MAX, 2, 0, `Page ${U32_MAX} of 2 · 0 total`, true, false],
    ['two pages of nothing', 1, 2, 0, 'Page 1 of 2 · 0 total', true, false],
  ] as const)('pagination with %s', async (_case, page, totalPages, total, line, previousOff, nextOff) => {
    const fake = showList(async () => listing([item()], page, totalPages, total));
    expect(await screen.findByText(line)).toBeTruthy();
    const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
    expect(button('Previous').disabled).toBe(previousOff);
    expect(button('Next').disabled).toBe(nextOff);
    fireEvent.click(button('Next'));
    await waitFor(() => expect(fake.log).toEqual(['library 1', 'library 2']));
  });

  it('writes the largest counts in Persian digits', async () => {
    showList(async () => listing([item()], U32_MAX, U32_MAX, U32_MAX), 'fa');
    const n = '۴٬۲۹۴٬۹۶۷٬۲۹۵';
    expect(await screen.findByText(`صفحه\u200cی ${n} از ${n} · ${n} مورد`)).toBeTruthy();
  });

  it('a listing of zero pages with items shows the items without pagination', async () => {
    showList(async () => listing([item({ title: 'Atlas' })], 0, 0, 0));
    await screen.findByText('Atlas');
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('shows every item when the server repeats an id, and none of them after the next page', async () => {
    showList(async (page) =>
      page === 1
        ? listing([item({ id: 'same', title: 'First' }), item({ id: 'same', title: 'Second' })], 1, 2, 3)
        : listing([item({ id: 'same', title: 'Third' })], 2, 2, 3),
    );
    await screen.findByText('First');
    expect(screen.getAllByRole('heading').map((h) => h.textContent)).toEqual(['First', 'Second']);
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Third');
    expect(screen.getAllByRole('heading').map((h) => h.textContent)).toEqual(['Third']);
  });
});

describe('every item of a page of any size', () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => item({ id: `doc-${i}`, title: `Title ${i}` }));
  // Read straight from the list: queries over thousands of cards take seconds each in the test's document.
  const cards = () => Array.from(document.getElementsByTagName('li'));
  const cardCount = () => document.getElementsByTagName('li').length;
  const titles = () => cards().map((card) => card.firstElementChild!.textContent);

  it.each([0, 1, 12, 100, 101, 10_000])('%i items: each is a card in order, and the last one opens', async (n) => {
    const { onOpen } = showList(async () => listing(many(n)));
    if (n === 0) {
      expect(await screen.findByText('No documents have been shared with you yet.')).toBeTruthy();
      expect(screen.queryByRole('list')).toBeNull();
      return;
    }
    // The test's document is far slower than the engine: ten thousand cards take it many seconds.
    await waitFor(() => expect(cardCount()).toBe(n), { timeout: 400_000 });
    expect(titles()).toEqual(many(n).map((i) => i.title));
    // The last card as a keyboard and a screen reader reach it: named by its title, its button can take the
    // focus and opens it.
    const last = cards().at(-1) as HTMLElement;
    expect(document.getElementById(last.getAttribute('aria-labelledby')!)?.textContent).toBe(`Title ${n - 1}`);
    const open = within(last).getByRole('button', { name: 'Open' });
    open.focus();
    expect(document.activeElement).toBe(open);
    fireEvent.click(open);
    expect(onOpen.mock.calls).toEqual([[`doc-${n - 1}`]]);
  }, 450_000);

  it('the card of the document just read takes the focus, however far down the page it is', async () => {
    const fake = createFakeBridge();
    fake.core.library.mockImplementation(async () => listing(many(1000)));
    renderWith(<LibraryList onOpen={vi.fn()} focusItem="doc-987" />, { bridge: fake.bridge });
    await waitFor(() => expect(document.activeElement?.closest('li')?.firstElementChild?.textContent).toBe('Title 987'), {
      timeout: 60_000,
    });
  }, 90_000);

  it('a new page starts afresh: none of the longer page\'s cards stay', async () => {
    showList(async (page) => (page === 1 ? listing(many(1000), 1, 2, 1001) : listing([item({ id: 'z', title: 'Zeta' })], 2, 2, 1001)));
    await waitFor(() => expect(cardCount()).toBe(1000), { timeout: 60_000 });
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Zeta');
    expect(titles()).toEqual(['Zeta']);
  }, 90_000);
});
