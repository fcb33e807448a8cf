/**
 * The keyboard focus indicator: a 2px ring outside a 2px band of the page's own background, so that
 * it stands out against the control it surrounds and against whatever lies around that control.
 */
export const focusRing =
  'focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-400 ' +
  'focus-visible:ring-offset-2 focus-visible:ring-offset-slate-950';

/**
 * The indicator of the page's layer, which lies over the scrolling page and lets the pointer through: an
 * inset ring of the layer itself, above the page, drawn only when `shown` (Tab brought the keyboard there).
 * The blue keeps 3:1 against the dark background (5.5:1) and against a white page (3.7:1).
 */
export function pageFocusRing(shown: boolean): string {
  return `pointer-events-none absolute inset-0 focus:outline-none ${shown ? 'ring-2 ring-inset ring-blue-500' : ''}`;
}
