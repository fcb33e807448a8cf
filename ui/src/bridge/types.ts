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

/** Every way the interface reaches the core: one operation per command, one subscription per event. */
export interface Bridge {
  getServer(): Promise<string | null>;
  startBrowserLogin(): Promise<void>;
  logout(): Promise<void>;
  me(): Promise<SessionUser | null>;
  library(page: number): Promise<Paginated<LibraryItem>>;
  openPdf(pdfId: string): Promise<PagesSession>;
  getPage(page: number, request: PageRequest): Promise<PageBytes>;
  seek(page: number): Promise<void>;
  closeSession(): Promise<void>;
  takePendingLink(): Promise<string | null>;
  takePendingAuth(): Promise<SessionUser | null>;
  onOpenRequest(handler: (pdfId: string) => void): Unsubscribe;
  onSignedIn(handler: (user: SessionUser) => void): Unsubscribe;
  onSignInFailed(handler: (message: string) => void): Unsubscribe;
}
