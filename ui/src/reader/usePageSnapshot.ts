import { useEffect, useState } from 'preact/hooks';
import type { PageQueue } from './pageQueue';
import type { PageSnapshot } from './pageStore';

export function usePageSnapshot(pageQueue: PageQueue): PageSnapshot {
  const [snapshot, setSnapshot] = useState(pageQueue.getSnapshot);
  useEffect(() => {
    setSnapshot(pageQueue.getSnapshot());
    return pageQueue.subscribe(() => setSnapshot(pageQueue.getSnapshot()));
  }, [pageQueue]);
  return snapshot;
}
