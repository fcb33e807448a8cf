import { useEffect, useRef } from 'preact/hooks';

/** Pages decoded ahead around the current one: the page shown and its nearest neighbour on each side. */
export const PREDECODE_REACH = 1;

/**
 * Decodes the images of the pages next to the one shown ahead of time, so turning to them swaps in an image
 * that is already decoded. Only the nearest neighbours are decoded, so the decoded bitmaps held do not grow
 * with the page window; an image that is no longer wanted loses its source at once, which frees its bitmap
 * without waiting for a garbage collection.
 */
export function usePredecode(urls: ReadonlyMap<number, string>, current: number): void {
  const decoded = useRef(new Map<string, HTMLImageElement>());

  useEffect(() => {
    const wanted = new Set<string>();
    for (let p = current - PREDECODE_REACH; p <= current + PREDECODE_REACH; p++) {
      const url = urls.get(p);
      if (url !== undefined) wanted.add(url);
    }
    for (const [url, image] of decoded.current) {
      if (wanted.has(url)) continue;
      image.removeAttribute('src');
      decoded.current.delete(url);
    }
    for (const url of wanted) {
      if (decoded.current.has(url)) continue;
      const image = new Image();
      image.src = url;
      // A page that fails to decode here still shows, or fails, in the page area itself.
      image.decode().catch(() => undefined);
      decoded.current.set(url, image);
    }
  }, [urls, current]);

  useEffect(
    () => () => {
      for (const image of decoded.current.values()) image.removeAttribute('src');
      decoded.current.clear();
    },
    [],
  );
}
