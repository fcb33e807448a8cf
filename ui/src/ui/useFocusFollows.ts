import { useLayoutEffect, useRef } from 'preact/hooks';

/**
 * Keeps the keyboard on an element that is made anew for every value of `key` (a new page, a new state
 * of a button): when the old element had the focus, the new one takes it. A screen reader hears of a
 * change through a focus event on an object it has not seen yet, which reads out that object's name
 * and description; a change of name or of text in place reaches none of the screen readers this
 * program meets (WebKitGTK sends no event for it, and Orca 43 presents no live region in it).
 *
 * `initially` gives the first element the focus too. Returns the ref for the element, the focus handlers to
 * put on it, and `claim`, which gives the next element the focus wherever the focus is then (call it only
 * when `key` is about to change).
 */
export function useFocusFollows<T extends HTMLElement>(key: unknown, initially = false) {
  const ref = useRef<T>(null);
  const had = useRef(initially);
  const claimed = useRef(false);

  useLayoutEffect(() => {
    const element = ref.current;
    const active = document.activeElement;
    // The old element was removed with the focus on it: the focus fell to the document.
    if (element !== null && (claimed.current || (had.current && (active === null || active === document.body)))) {
      element.focus({ preventScroll: true });
    }
    claimed.current = false;
  }, [key]);

  const onFocus = () => {
    had.current = true;
  };
  // A removed element may still report its blur: it keeps the claim for its successor.
  const onBlur = (e: FocusEvent) => {
    had.current = !(e.currentTarget as Element).isConnected;
  };
  const claim = () => {
    claimed.current = true;
  };
  return { ref, handlers: { onFocus, onBlur }, claim };
}
