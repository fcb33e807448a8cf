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

/** Sets the page address to the point (null: none), without a step in the history. */
export function keepResumePoint(point: ResumePoint | null, win: Window = window): void {
  const { pathname, search } = win.location;
  win.history.replaceState(win.history.state, '', point ? resumeFragment(point) : `${pathname}${search}`);
}
