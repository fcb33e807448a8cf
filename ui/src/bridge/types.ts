import type { CommandOperations } from './contract';

/** Records the core hands to the interface, with the server's member names. */
export interface SessionUser {
  id: string;
  email: string;
  name: string;
  role: string;
}

export interface PageMeta {
  page: number;
  limit: number;
  total: number;
  totalPages: number;
}

export interface Paginated<T> {
  items: T[];
  meta: PageMeta;
}

export interface LibraryItem {
  id: string;
  title: string;
  description?: string | null;
  delivery: string;
  allowOffline: boolean;
  availability: string;
  expiresAt?: string | null;
}

export interface PagesSession {
  id: string;
  title: string;
  sessionId: string;
  pageCount: number;
  window: number;
  watermark: string;
}

export type PageBytes = Uint8Array<ArrayBuffer>;

export interface PageRequest {
  focus: boolean;
  scale: number;
}

export type Unsubscribe = () => void;

/**
 * Commands the interface does not call through the bridge: the core restarts itself and signs in
 * from the browser; pages come as raw bytes over the page scheme (getPage below).
 */
type NotOffered = 'restartApp' | 'login' | 'getPage';

/** Every way the interface reaches the core: one operation per command, one subscription per event. */
export interface Bridge extends Omit<CommandOperations, NotOffered> {
  getPage(page: number, request: PageRequest): Promise<PageBytes>;
  onOpenRequest(handler: (pdfId: string) => void): Unsubscribe;
  onSignedIn(handler: (user: SessionUser) => void): Unsubscribe;
  onSignInFailed(handler: (message: string) => void): Unsubscribe;
}
