import { createResumeKeeper, LEAST_CHANGE_INTERVAL_MS, readResumePoint, resumeFragment } from './resumePoint';

describe('the resume point in the page address', () => {
  it.each<[string, ReturnType<typeof readResumePoint>]>([
    ['#read=doc-a&page=5', { pdfId: 'doc-a', page: 5 }],
    ['#read=0b6a3c1e-9f2d-4c53-8e7a-1d2c3b4a5f60&page=120', { pdfId: '0b6a3c1e-9f2d-4c53-8e7a-1d2c3b4a5f60', page: 120 }],
    ['', null],
    ['#', null],
    ['#page=5&read=doc-a', null],
    ['#read=&page=5', null],
    ['#read=doc-a', null],
    ['#read=doc-a&page=0', null],
    ['#read=doc-a&page=05', null],
    ['#read=doc-a&page=2.5', null],
    ['#read=doc-a&page=%DB%B5', null], // a Persian digit
    ['#read=doc-a&page=99999999999', null],
    ['#read=doc-a&page=5&page=6', null],
    ['#read=doc-a&page=5&other=1', null],
  ])('%j reads as %j', (hash, point) => {
    expect(readResumePoint(hash)).toEqual(point);
  });

  it('reads back what it writes, whatever the id holds', () => {
    for (const pdfId of ['doc-a', 'a b&page=9', 'سند', '#read=x']) {
      expect(readResumePoint(resumeFragment({ pdfId, page: 7 }))).toEqual({ pdfId, page: 7 });
    }
  });
});

describe('keeping the resume point in the address', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** A window whose history takes changes as the engine does, or refuses the first `refusals` of them. */
  function windowWith(refusals = 0) {
    const changes: string[] = [];
    const win = {
      location: { pathname: '/index.html', search: '' },
      history: {
        state: null,
        replaceState: (_state: unknown, _title: string, address: string) => {
          if (refusals-- > 0) throw new DOMException('Attempt to use history.replaceState() more than 100 times per 10 seconds', 'SecurityError');
          changes.push(address);
        },
      },
    } as unknown as Window;
    return { win, changes };
  }

  it('writes a point at once, keeps back those that come faster than the interval and writes the last of them', () => {
    const { win, changes } = windowWith();
    const keep = createResumeKeeper(win);
    keep({ pdfId: 'doc-a', page: 1 });
    expect(changes).toEqual(['#read=doc-a&page=1']);
    // PageDown held: 150 turns, 30 a second.
    for (let page = 2; page <= 151; page += 1) {
      vi.advanceTimersByTime(33);
      keep({ pdfId: 'doc-a', page });
    }
    vi.advanceTimersByTime(LEAST_CHANGE_INTERVAL_MS);
    expect(changes.at(-1)).toBe('#read=doc-a&page=151');
    expect(changes.length).toBeLessThanOrEqual(1 + Math.ceil((150 * 33) / LEAST_CHANGE_INTERVAL_MS) + 1);
    // Closing the reader right after a turn: the address is cleared at once, and the turn's point never comes.
    keep({ pdfId: 'doc-a', page: 152 });
    keep(null);
    expect(changes.at(-1)).toBe('/index.html');
    vi.advanceTimersByTime(LEAST_CHANGE_INTERVAL_MS);
    expect(changes.at(-1)).toBe('/index.html');
  });

  it('never throws when the engine refuses a change, and writes the point once it takes changes again', () => {
    const { win, changes } = windowWith(3);
    const keep = createResumeKeeper(win);
    expect(() => keep({ pdfId: 'doc-a', page: 7 })).not.toThrow();
    keep({ pdfId: 'doc-a', page: 8 });
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(3 * LEAST_CHANGE_INTERVAL_MS);
    expect(changes).toEqual(['#read=doc-a&page=8']);
  });
});
