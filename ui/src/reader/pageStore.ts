export interface PageSnapshot {
  readonly current: number;
  readonly pageCount: number;
  readonly scale: number;
  readonly urls: ReadonlyMap<number, string>;
  readonly error: string | null;
}

/** The reader's snapshot, replaced whole at every change and told to every listener. */
export interface PageStore {
  get(): PageSnapshot;
  set(changes: Partial<PageSnapshot>): void;
  subscribe(listener: () => void): () => void;
}

export function createPageStore(first: PageSnapshot): PageStore {
  let snapshot = first;
  const listeners = new Set<() => void>();
  return {
    get: () => snapshot,
    set(changes) {
      snapshot = { ...snapshot, ...changes };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
