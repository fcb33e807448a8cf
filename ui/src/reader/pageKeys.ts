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

export type ScrollStep = 'lineUp' | 'lineDown' | 'screenUp' | 'screenDown' | 'top' | 'bottom';

/** Keys that scroll within the page shown. */
export function scrollStepFor(key: string, shift: boolean): ScrollStep | null {
  switch (key) {
    case 'ArrowUp':
      return 'lineUp';
    case 'ArrowDown':
      return 'lineDown';
    case ' ':
      return shift ? 'screenUp' : 'screenDown';
    case 'Home':
      return 'top';
    case 'End':
      return 'bottom';
    default:
      return null;
  }
}

const LINE = 40;

export function scrollPageArea(area: HTMLElement, step: ScrollStep): void {
  const screenful = Math.max(LINE, area.clientHeight - LINE);
  switch (step) {
    case 'lineUp':
      return area.scrollBy({ top: -LINE });
    case 'lineDown':
      return area.scrollBy({ top: LINE });
    case 'screenUp':
      return area.scrollBy({ top: -screenful });
    case 'screenDown':
      return area.scrollBy({ top: screenful });
    case 'top':
      return area.scrollTo({ top: 0 });
    case 'bottom':
      return area.scrollTo({ top: area.scrollHeight });
  }
}

/** Whether a key press belongs to a control that uses it itself (typing, choosing, pressing). */
export function keyOwnedByControl(target: EventTarget | null, key: string): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  switch (target.tagName) {
    case 'INPUT':
    case 'TEXTAREA':
    case 'SELECT':
      return true;
    case 'BUTTON':
      return key === ' ';
    default:
      return false;
  }
}
