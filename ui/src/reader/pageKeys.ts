import type { Dir } from '../i18n/language';
import { zoomStepFor, type ZoomStep } from './zoomKeys';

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

/** One line of scrolling in CSS pixels: an arrow key's, and a wheel's that counts in lines. */
export const LINE_STEP = 40;

export function scrollPageArea(area: HTMLElement, step: ScrollStep): void {
  const screenful = Math.max(LINE_STEP, area.clientHeight - LINE_STEP);
  switch (step) {
    case 'lineUp':
      return area.scrollBy({ top: -LINE_STEP });
    case 'lineDown':
      return area.scrollBy({ top: LINE_STEP });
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

/**
 * Who has the keyboard, as far as the reader's keys care:
 * - `typing`: the page-number box while its text is not the page shown (the user is typing a number), or any
 *   other text field;
 * - `pageBox`: the page-number box showing the current page;
 * - `button`: a button, which keeps Space and Enter to be pressed with;
 * - `zoomList`: the zoom list, which keeps Enter to open it and never sees the page keys;
 * - `page`: anything else (the page area, the document).
 */
export type FocusOwner = 'page' | 'button' | 'zoomList' | 'pageBox' | 'typing';

/** The page-number box carries this attribute, so that the keys can tell it from other text fields. */
export const PAGE_BOX_ATTRIBUTE = 'data-page-box';

export function focusOwnerOf(target: EventTarget | null, current: number): FocusOwner {
  if (!(target instanceof HTMLElement)) return 'page';
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return 'typing';
  if (target instanceof HTMLInputElement) {
    if (!target.hasAttribute(PAGE_BOX_ATTRIBUTE)) return 'typing';
    return target.value.trim() === String(current) ? 'pageBox' : 'typing';
  }
  if (target instanceof HTMLSelectElement) return 'zoomList';
  if (target instanceof HTMLButtonElement) return 'button';
  return 'page';
}

export interface KeyInput {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
}

export type ReaderKeyAction =
  | { kind: 'turn'; step: PageStep }
  | { kind: 'scroll'; step: ScrollStep }
  | { kind: 'zoom'; step: ZoomStep }
  | { kind: 'fullScreen' }
  | { kind: 'darkPage' }
  | { kind: 'help' };

/**
 * What a key pressed anywhere in the window does while the reader is shown, or null when it is left to the
 * focused control and the engine. The page keys act whatever has the focus, with these exceptions, each what
 * a user of that control expects:
 * - while a number is being typed into the page-number box, ArrowLeft, ArrowRight, Home, End and Space edit it
 *   (digits, Backspace and Enter are always its own); PageUp, PageDown, ArrowUp and ArrowDown still act;
 * - a focused button is pressed with Space (and Enter), as everywhere on the desktop.
 * The zoom list never sees a page or scroll key, so it cannot change its value by them.
 */
export function readerKeyAction(input: KeyInput, owner: FocusOwner, dir: Dir): ReaderKeyAction | null {
  if (input.altKey || input.metaKey) return null;
  if (input.ctrlKey) {
    // Other shortcuts with Control belong to the text fields and the desktop.
    const step = zoomStepFor(input.key, input.code ?? '');
    return step === null ? null : { kind: 'zoom', step };
  }
  const typing = owner === 'typing';
  switch (input.key) {
    case 'F11':
      return { kind: 'fullScreen' };
    case 'F1':
      return { kind: 'help' };
    case '?':
    case '؟': // the same key on a Persian layout
      return typing || owner === 'pageBox' ? null : { kind: 'help' };
  }
  // The D key by its place, whatever letter the layout gives it (ی on a Persian one).
  if (input.code === 'KeyD' && !(input.shiftKey ?? false)) {
    return typing || owner === 'pageBox' ? null : { kind: 'darkPage' };
  }
  const turn = pageStepFor(input.key, dir);
  if (turn !== null) {
    const caretKey = input.key === 'ArrowLeft' || input.key === 'ArrowRight';
    return typing && caretKey ? null : { kind: 'turn', step: turn };
  }
  const scroll = scrollStepFor(input.key, input.shiftKey ?? false);
  if (scroll === null) return null;
  if (typing && input.key !== 'ArrowUp' && input.key !== 'ArrowDown') return null;
  if (owner === 'button' && input.key === ' ') return null;
  return { kind: 'scroll', step: scroll };
}
