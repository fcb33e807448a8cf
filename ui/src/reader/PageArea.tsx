import type { RefObject } from 'preact';
import { useLayoutEffect } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { focusRingOverlay } from '../ui/focusRing';
import type { PageSnapshot } from './pageWindow';
import { usePredecode } from './usePredecode';

interface Props {
  snapshot: PageSnapshot;
  /** An image of a page that did not decode (see `PageWindow.imageFailed`). */
  onImageFailed: (page: number, url: string) => void;
  /** The scrolling element, for the reader's keyboard scrolling and focus. */
  areaRef: RefObject<HTMLDivElement>;
}

/** The page at its natural size, centred, scrolling both ways when it is larger than the window. */
export function PageArea({ snapshot, areaRef, onImageFailed }: Props) {
  const { t } = useLocale();
  const { current, urls, error } = snapshot;
  const url = urls.get(current);
  usePredecode(urls, current, onImageFailed);

  // Every turn or jump shows the new page from its top and its start edge (0 is the start in either direction).
  useLayoutEffect(() => {
    areaRef.current?.scrollTo({ top: 0, left: 0 });
  }, [current, areaRef]);

  return (
    <div class="relative flex min-h-0 flex-1">
      <div ref={areaRef} tabIndex={0} class="peer min-w-0 flex-1 overflow-auto focus:outline-none">
        <div class="w-max min-w-full p-6">
          {url !== undefined ? (
            // The drop shadow is a layer of its own behind the page, and the page another: a turn swaps the
            // image alone instead of repainting a large blurred shadow with it.
            <div class="relative mx-auto w-max">
              <div aria-hidden="true" class="absolute inset-0 shadow-2xl shadow-black will-change-transform" />
              <img
                src={url}
                alt={t('pageAlt', { page: current })}
                class="relative block max-w-none will-change-transform"
                // The engine's own word that the bytes are no image, in case it comes before the decode's.
                onError={(e) => onImageFailed(current, e.currentTarget.getAttribute('src') ?? '')}
              />
            </div>
          ) : snapshot.pageCount === 0 ? (
            // Nothing will ever load: say so instead of a loading line that never ends.
            <p role="status" class="mt-16 text-center text-slate-400">
              {t('noPages')}
            </p>
          ) : error === null ? (
            <p class="mt-16 text-center text-slate-400">{t('loadingPage', { page: current })}</p>
          ) : null}
        </div>
      </div>
      <div aria-hidden="true" class={focusRingOverlay} />
    </div>
  );
}
