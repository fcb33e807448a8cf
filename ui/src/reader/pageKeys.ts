import type { Dir } from '../i18n/language';

export type PageStep = 'next' | 'prev';

/** Arrow keys follow the reading direction; PageUp and PageDown do not depend on it. */
export function pageStepFor(key: string, dir: Dir): PageStep | null {
  switch (key) {
    case 'PageDown':
      return 'next';
    case 'PageUp':
      return 'prev';
    case 'ArrowRight':
      return dir === 'ltr' ? 'next' : 'prev';
    case 'ArrowLeft':
      return dir === 'ltr' ? 'prev' : 'next';
    default:
      return null;
  }
}
