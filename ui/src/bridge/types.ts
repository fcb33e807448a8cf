import type {
  BridgeCommand,
  CommandOperations,
  LibraryItem,
  LibraryPage,
  PageMeta,
  PagesSession,
  SessionUser,
} from './contract';

/** Records the core hands to the interface, as the contract's readers read them. */
export type { LibraryItem, LibraryPage, PageMeta, PagesSession, SessionUser };

/** A page of a list the server hands out a page at a time. */
export interface Paginated<T> {
  items: T[];
  meta: PageMeta;
}

export type PageBytes = Uint8Array<ArrayBuffer>;

export interface PageRequest {
  focus: boolean;
  scale: number;
}

export type Unsubscribe = () => void;

/** Every way the interface reaches the core: one operation per command, one subscription per event. */
export interface Bridge extends Pick<CommandOperations, BridgeCommand> {
  getPage(page: number, request: PageRequest): Promise<PageBytes>;
  onOpenRequest(handler: (pdfId: string) => void): Unsubscribe;
  onSignedIn(handler: (user: SessionUser) => void): Unsubscribe;
  onSignInFailed(handler: (message: string) => void): Unsubscribe;
}
