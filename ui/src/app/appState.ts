import type { SessionUser } from '../bridge/types';

export type Screen = 'loading' | 'no-server' | 'login' | 'library';

export interface AppState {
  screen: Screen;
  user: SessionUser | null;
  /** When set on the library screen, the reader shows this document. */
  openDocument: string | null;
  /** Counts the open requests taken on the library screen, so a close knows whether one came after it began. */
  openSeq: number;
  /** Changed to give the reader a fresh start on the same document. */
  readerKey: number;
  /** The value of `openSeq` when the reader now shown started. */
  readerSince: number;
  /** The document whose reader closed last: the library gives its card the focus back. */
  lastClosed: string | null;
  /** An open request that arrived before the library screen was up. */
  pendingOpen: string | null;
  signInFailure: string;
}

export type AppAction =
  | { type: 'open-request'; pdfId: string }
  | { type: 'startup-finished'; screen: Exclude<Screen, 'loading'>; user: SessionUser | null }
  | { type: 'signed-in'; user: SessionUser }
  | { type: 'sign-in-failed'; message: string }
  | { type: 'clear-sign-in-failure' }
  | { type: 'signed-out' }
  | { type: 'close-document'; seq: number };

export const initialAppState: AppState = {
  screen: 'loading',
  user: null,
  openDocument: null,
  openSeq: 0,
  readerKey: 0,
  readerSince: 0,
  lastClosed: null,
  pendingOpen: null,
  signInFailure: '',
};

/**
 * Shows a document in the reader. The same document again leaves the reader as it is; another one starts a
 * reader of its own.
 */
function openIn(state: AppState, pdfId: string): AppState {
  const openSeq = state.openSeq + 1;
  if (pdfId === state.openDocument) return { ...state, openSeq };
  return { ...state, openDocument: pdfId, openSeq, readerSince: openSeq };
}

/** Arriving on the library screen opens whatever request was waiting for it. */
function show(state: AppState, screen: Screen): AppState {
  if (screen === 'library' && state.pendingOpen !== null) {
    return openIn({ ...state, screen, pendingOpen: null }, state.pendingOpen);
  }
  return { ...state, screen };
}

export function appReducer(state: AppState, action: AppAction): AppState {
  switch (action.type) {
    case 'open-request':
      if (state.screen !== 'library') return { ...state, pendingOpen: action.pdfId };
      return openIn(state, action.pdfId);
    case 'startup-finished':
      // A sign-in event may already have moved on from the start-up screen; it wins.
      if (state.screen !== 'loading') return state;
      return show({ ...state, user: action.user }, action.screen);
    case 'signed-in':
      return show({ ...state, user: action.user }, 'library');
    case 'sign-in-failed':
      return { ...state, signInFailure: action.message };
    case 'clear-sign-in-failure':
      return { ...state, signInFailure: '' };
    case 'signed-out':
      return { ...state, user: null, screen: 'login' };
    case 'close-document':
      if (action.seq === state.openSeq) return { ...state, openDocument: null, lastClosed: state.openDocument };
      // A link arrived while the reader was closing. If it started a reader of its own, that one stays; if it
      // named the document that was closing, the closing reader has ended its session, so start afresh.
      if (state.readerSince > action.seq) return state;
      return { ...state, readerKey: state.readerKey + 1, readerSince: state.openSeq };
  }
}
