import { useEffect, useRef } from 'preact/hooks';

/** Pages decoded ahead around the current one: the page shown and its nearest neighbour on each side. */
export const PREDECODE_REACH = 1;

/**
 * Decodes the images of the pages next to the one shown ahead of time, so turning to them swaps in an image
 * that is already decoded. Only the nearest neighbours are decoded, so the decoded bitmaps held do not grow
 * with the page window; an image that is no longer wanted loses its source at once, which frees its bitmap
 * without waiting for a garbage collection. An image that does not decode, the page shown's too, is reported
 * to `onFailed` with its page: whatever the server sent for that page is not a page.
 */
export function usePredecode(
  urls: ReadonlyMap<number, string>,
  current: number,
  onFailed: (page: number, url: string) => void,
): void {
  const decoded = useRef(new Map<string, HTMLImageElement>());
  const failed = useRef(onFailed);
  failed.current = onFailed;

  useEffect(() => {
    const wanted = new Map<string, number>();
    for (let p = current - PREDECODE_REACH; p <= current + PREDECODE_REACH; p++) {
      const url = urls.get(p);
      if (url !== undefined) wanted.set(url, p);
    }
    for (const [url, image] of decoded.current) {
      if (wanted.has(url)) continue;
      image.removeAttribute('src');
      decoded.current.delete(url);
    }
    for (const [url, page] of wanted) {
      if (decoded.current.has(url)) continue;
      const image = new Image();
      image.src = url;
      image.decode().catch(() => {
        // Letting go of an image no longer wanted also ends its decode; that is no failure of the page. An
        // image that has a size did decode as one, whatever its decode says.
        if (decoded.current.get(url) !== image || image.naturalWidth > 0) return;
        failed.current(page, url);
      });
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
