/**
 * Where the reader is, kept in the page address's fragment ("#read=ID&page=N") while a document is shown. The
 * window's process loads that address again when it replaces the web process for a screen reader that started
 * after it, and the interface reopens the document there; after a crash it loads the bare page, which starts
 * afresh. Nothing is stored: the address lives as long as the view.
 */
export interface ResumePoint {
  pdfId: string;
  page: number;
}

const PAGE = /^[1-9][0-9]{0,9}$/;

/** The point a fragment names, or null for any other fragment. */
export function readResumePoint(hash: string): ResumePoint | null {
  if (!hash.startsWith('#read=')) return null;
  const parts = new URLSearchParams(hash.slice(1));
  const pdfId = parts.get('read') ?? '';
  const page = parts.get('page') ?? '';
  if (pdfId === '' || !PAGE.test(page) || [...parts.keys()].length !== 2) return null;
  return { pdfId, page: Number(page) };
}

export function resumeFragment(point: ResumePoint): string {
  return `#${new URLSearchParams({ read: point.pdfId, page: String(point.page) }).toString()}`;
}

/**
 * The least time between two changes of the address. The engine refuses a page's 101st history change within
 * 10 seconds with an exception, and PageDown held down turns some 30 pages a second: one change in 200 ms stays
 * far below that, and a reload of the view finds a point at most that old.
 */
export const LEAST_CHANGE_INTERVAL_MS = 200;

/**
 * A function that sets the page address to a point (null: none), without a step in the history. Points given
 * faster than the engine takes address changes are kept back, and the last one given is written once the interval
 * has passed; none is the exception. A change the engine refuses all the same is tried again after the interval;
 * it never throws.
 */
export function createResumeKeeper(win: Window = window): (point: ResumePoint | null) => void {
  /** The address still to write, or null when the page address is up to date. */
  let wanted: string | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastChange = -Infinity;

  function writeLater(wait: number) {
    timer = setTimeout(() => {
      timer = null;
      write();
    }, wait);
  }

  function write() {
    if (wanted === null) return;
    lastChange = performance.now();
    try {
      win.history.replaceState(win.history.state, '', wanted);
      wanted = null;
    } catch {
      writeLater(LEAST_CHANGE_INTERVAL_MS);
    }
  }

  return (point) => {
    const { pathname, search } = win.location;
    wanted = point ? resumeFragment(point) : `${pathname}${search}`;
    const wait = lastChange + LEAST_CHANGE_INTERVAL_MS - performance.now();
    // Leaving the reader clears the address at once: a reload then never opens a document that was closed.
    if (point === null || wait <= 0) {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      write();
    } else if (timer === null) {
      writeLater(wait);
    }
  };
}

/** The reader's page address: where it is, for a reload of the view to come back to. */
export const keepResumePoint = createResumeKeeper();
