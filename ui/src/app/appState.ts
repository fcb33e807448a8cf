import type { SessionUser } from '../bridge/types';

export type Screen = 'loading' | 'no-server' | 'login' | 'library';

export interface AppState {
  screen: Screen;
  user: SessionUser | null;
  /** When set on the library screen, the reader shows this document. */
  openDocument: string | null;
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
  | { type: 'close-document' };

export const initialAppState: AppState = {
  screen: 'loading',
  user: null,
  openDocument: null,
  pendingOpen: null,
  signInFailure: '',
};

/** Arriving on the library screen opens whatever request was waiting for it. */
function show(state: AppState, screen: Screen): AppState {
  if (screen === 'library' && state.pendingOpen !== null) {
    return { ...state, screen, openDocument: state.pendingOpen, pendingOpen: null };
  }
  return { ...state, screen };
}

export function appReducer(state: AppState, action: AppAction): AppState {
  switch (action.type) {
    case 'open-request':
      if (state.screen !== 'library') return { ...state, pendingOpen: action.pdfId };
      return state.openDocument === action.pdfId ? state : { ...state, openDocument: action.pdfId };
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
      return { ...state, openDocument: null };
  }
}
