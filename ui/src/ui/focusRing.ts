/**
 * The keyboard focus indicator: a 2px ring outside a 2px band of the page's own background, so that
 * it stands out against the control it surrounds and against whatever lies around that control.
 */
export const focusRing =
  'focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-400 ' +
  'focus-visible:ring-offset-2 focus-visible:ring-offset-slate-950';

/** The same ring drawn inside the edge, for an element that fills the window. */
export const insetFocusRing = 'focus:outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-blue-400';
