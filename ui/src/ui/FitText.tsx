import { useLayoutEffect, useRef } from 'preact/hooks';

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

interface Props {
  text: string;
  id?: string;
  class?: string;
}

/**
 * One line of text in its own direction (`dir="auto"`, isolated from what surrounds it), cut with "…" at
 * the text's logical end when it does not fit. The style sheet's ellipsis cuts at the line's visual end,
 * which in a title of two scripts falls inside the other script's run ("The Archive · ‥لند"); here whole
 * characters are dropped from the end of the text until the rest fits. The whole text stays the element's
 * name and tooltip.
 */
export function FitText({ text, id, class: extra = '' }: Props) {
  const ref = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (element === null) return;
    // The element's width follows the free space of its row, never its own text, so fitting it cannot
    // resize it again.
    const fit = () => fitInto(element, text);
    fit();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    return () => observer.disconnect();
  }, [text]);
  // The text is set by `fitInto`; the element has no children of the framework's.
  return <h1 ref={ref} id={id} dir="auto" aria-label={text} title={text} class={`overflow-hidden whitespace-nowrap [unicode-bidi:isolate] ${extra}`} />;
}

// The two widths are whole pixels, rounded apart at a fractional width (the engine's zoom for large text):
// a text that fits may read one pixel wider than its box.
function overflows(element: HTMLElement): boolean {
  return element.scrollWidth > element.clientWidth + 1;
}

/** Sets the longest head of `text` (in whole characters, then "…") that fits on the element's line. */
export function fitInto(element: HTMLElement, text: string): void {
  element.textContent = text;
  if (!overflows(element)) return;
  const parts = Array.from(graphemes.segment(text), (s) => s.segment);
  const head = (count: number) => `${parts.slice(0, count).join('').trimEnd()}…`;
  let low = 0;
  let high = parts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    element.textContent = head(middle);
    if (overflows(element)) high = middle - 1;
    else low = middle;
  }
  element.textContent = head(low);
}
