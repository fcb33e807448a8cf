import { useEffect, useState } from 'preact/hooks';

/**
 * `value` as it was when the last frame was painted: it follows `value` in the render after the one that
 * changed it, once that render's frame is on screen (effects run after paint). For what a change needs
 * only a frame later, which would otherwise lengthen the frame that shows it.
 */
export function useAfterPaint<T>(value: T): T {
  const [later, setLater] = useState(value);
  useEffect(() => setLater(value), [value]);
  return later;
}
