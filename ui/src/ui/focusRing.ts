/**
 * The keyboard focus indicator: a 2px ring outside a 2px band of the page's own background, so that
 * it stands out against the control it surrounds and against whatever lies around that control.
 */
export const focusRing =
  'focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-400 ' +
  'focus-visible:ring-offset-2 focus-visible:ring-offset-slate-950';

/**
 * The indicator of an element that fills the window and scrolls the page under its edges, drawn by an overlay
 * that follows it (class `peer` on the element) and lets the pointer through: an inset shadow or outline of
 * the element itself would lie beneath the scrolled page. The overlay may take the focus itself (a page the
 * program gave the keyboard at a turn), and then draws nothing. The blue keeps 3:1 against the dark
 * background (5.5:1) and against a white page (3.7:1).
 */
export const pageFocusRing =
  'pointer-events-none absolute inset-0 focus:outline-none peer-focus-visible:ring-2 peer-focus-visible:ring-inset ' +
  'peer-focus-visible:ring-blue-500';
