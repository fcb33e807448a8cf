import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { afterPaint } from '../ui/afterPaint';

/**
 * Time one step of growth may take, from its start to its part laid out in the page: about half a
 * frame, so that the frame that paints it keeps its pace while the page is scrolled.
 */
const STEP_BUDGET_MS = 8;

export interface Growth {
  /** Parts shown at first, with the answer: more than a window holds. */
  first: number;
  /** The most parts one later step adds. */
  most: number;
}

/**
 * How many of `total` parts are shown: `first` at once, then more after each painted frame until all
 * are. Each step adds as many parts as the last one laid out in STEP_BUDGET_MS (at least one, at most
 * twice as many as the last, at most `most`). Starts again at `first` when `of` changes (a new answer).
 * `container` is the element the parts are laid out in.
 */
export function useGrowingCount(
  of: unknown,
  total: number,
  container: RefObject<HTMLElement>,
  { first, most }: Growth,
): number {
  const [grown, setGrown] = useState({ of, count: first });
  const count = Math.min(total, grown.of === of ? grown.count : first);
  const step = useRef({ size: 1, started: 0 });

  useLayoutEffect(() => {
    const { size, started } = step.current;
    if (started === 0) return;
    // The step's style and layout, which its frame would do anyway, are done here, so that its cost
    // is measured whole.
    void container.current?.offsetHeight;
    const took = performance.now() - started;
    const next = took > 0 ? Math.floor((size * STEP_BUDGET_MS) / took) : most;
    step.current = { size: Math.max(1, Math.min(most, size * 2, next)), started: 0 };
  }, [count, container, most]);

  useEffect(() => {
    if (count >= total) return;
    let live = true;
    void afterPaint().then(() => {
      if (!live) return;
      step.current.started = performance.now();
      setGrown({ of, count: count + step.current.size });
    });
    return () => {
      live = false;
    };
  }, [of, count, total]);

  return count;
}
