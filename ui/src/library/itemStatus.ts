import type { LibraryItem } from '../bridge/types';
import type { TextKey } from '../i18n/texts';

export function statusKey(item: Pick<LibraryItem, 'availability' | 'delivery'>): TextKey {
  if (item.availability === 'EXPIRED') return 'accessEnded';
  return item.delivery === 'PAGES' ? 'streamed' : 'needsViewer';
}

export function canOpen(item: Pick<LibraryItem, 'availability' | 'delivery'>): boolean {
  return item.delivery === 'PAGES' && item.availability === 'AVAILABLE';
}
