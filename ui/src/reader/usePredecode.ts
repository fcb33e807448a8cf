import { useEffect, useRef } from 'preact/hooks';

/**
 * The pages kept decoded while `current` is shown after a turn in `direction` (+1 forward, −1 back): the page
 * shown and the next one that way. A decoded page at 300 % is some 30 MB, so the page behind is not kept: a turn
 * back decodes it again, while the old page stays on screen until it has.
 */
function decodedPages(current: number, direction: 1 | -1): number[] {
  return [current, current + direction];
}

/**
 * Decodes the image of the next page in the reading direction ahead of time, so turning on swaps in an image
 * that is already decoded. The direction is backward after a turn back and forward after any other move. An
 * image that is no longer wanted loses its source at once, which frees its bitmap without waiting for a garbage
 * collection. An image that does not decode, the page shown's too, is reported to `onFailed` with its page:
 * whatever the server sent for that page is not a page.
 */
export function usePredecode(
  urls: ReadonlyMap<number, string>,
  current: number,
  onFailed: (page: number, url: string) => void,
): void {
  const decoded = useRef(new Map<string, HTMLImageElement>());
  const failed = useRef(onFailed);
  failed.current = onFailed;
  const last = useRef({ page: current, direction: 1 as 1 | -1 });
  if (current !== last.current.page) {
    // A turn says which way the reader reads; a jump says nothing of it, and reading goes on forward from there
    // far more often than back.
    const step = current - last.current.page;
    last.current = { page: current, direction: step === -1 ? -1 : 1 };
  }
  const { direction } = last.current;

  useEffect(() => {
    const wanted = new Map<string, number>();
    for (const p of decodedPages(current, direction)) {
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
  }, [urls, current, direction]);

  useEffect(
    () => () => {
      for (const image of decoded.current.values()) image.removeAttribute('src');
      decoded.current.clear();
    },
    [],
  );
}
