import { useEffect, useState } from 'preact/hooks';
import type { PageSnapshot, PageWindow } from './pageWindow';

export function usePageSnapshot(pageWindow: PageWindow): PageSnapshot {
  const [snapshot, setSnapshot] = useState(pageWindow.getSnapshot);
  useEffect(() => {
    setSnapshot(pageWindow.getSnapshot());
    return pageWindow.subscribe(() => setSnapshot(pageWindow.getSnapshot()));
  }, [pageWindow]);
  return snapshot;
}
