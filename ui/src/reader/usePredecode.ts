import { useEffect, useRef } from 'preact/hooks';

/**
 * Decodes every held page image ahead of time, so turning to a held page swaps in an image that is
 * already decoded. Each image is kept only while its address is held.
 */
export function usePredecode(urls: ReadonlyMap<number, string>): void {
  const decoded = useRef(new Map<string, HTMLImageElement>());

  useEffect(() => {
    const wanted = new Set(urls.values());
    for (const url of decoded.current.keys()) {
      if (!wanted.has(url)) decoded.current.delete(url);
    }
    for (const url of wanted) {
      if (decoded.current.has(url)) continue;
      const image = new Image();
      image.src = url;
      // A page that fails to decode here still shows, or fails, in the page area itself.
      image.decode().catch(() => undefined);
      decoded.current.set(url, image);
    }
  }, [urls]);
}
