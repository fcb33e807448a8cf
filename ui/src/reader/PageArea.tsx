import type { RefObject } from 'preact';
import type { MutableRef } from 'preact/hooks';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { useEngineZoom } from '../ui/engineZoom';
import { pageFocusRing } from '../ui/focusRing';
import { useAfterPaint } from '../ui/useAfterPaint';
import { useFocusFollows } from '../ui/useFocusFollows';
import { useTabFocus } from '../ui/useTabFocus';
import type { PageSnapshot } from './pageStore';
import { usePredecode } from './usePredecode';

/** The toolbar's document title and page counter, which describe the page to assistive technology. */
export const READER_TITLE_ID = 'reader-title';
export const READER_COUNT_ID = 'reader-count';
/** The line that says the page is on its way or that there is none, and the reader's error line. */
export const PAGE_STATUS_ID = 'page-status';
export const PAGE_ERROR_ID = 'page-error';

interface Props {
  snapshot: PageSnapshot;
  /** An image of a page that did not decode (see `PageQueue.imageFailed`). */
  onImageFailed: (page: number, url: string) => void;
  /** The scrolling element, for the reader's keyboard scrolling and focus. */
  areaRef: RefObject<HTMLDivElement>;
  /** Set to the function that gives the next page's layer the keyboard (for a jump from the page box). */
  claimFocus: MutableRef<() => void>;
  /** Set to the function that gives the shown page's layer the keyboard now. */
  focusNow: MutableRef<() => void>;
  /** The page drawn with its lightness turned over and its hues kept. */
  darkPage: boolean;
}

/**
 * The page at its natural size on the screen (whatever zoom the engine gives the interface for the desktop's
 * larger text), centred, scrolling both ways when it is larger than the window.
 *
 * The scrolling element and a layer over it both stand for the page: regions named by the page's alternative
 * text. The keyboard starts on the layer, described by the page counter and the loading line while there is
 * one (the first also by the document's title). Each page has a layer of its own, which takes the focus from
 * the last one, so that a screen reader says the new page once at every turn, whichever way the page was
 * reached. The layer lets the pointer through to the page and draws no focus ring of its own: a turn moves
 * the focus without framing the page. It draws the scrolling element's ring, shown when Tab reaches the
 * page, which would scroll away with the page if the scrolling element drew it.
 */
export function PageArea({ snapshot, areaRef, onImageFailed, claimFocus, focusNow, darkPage }: Props) {
  const { t } = useLocale();
  const { current, urls, error } = snapshot;
  const url = urls.get(current);
  usePredecode(urls, current, onImageFailed);
  // The new page's layer comes in the frame after the one that shows the page: a frame that makes the layer
  // costs twice a frame that only swaps the image, and the page need not wait for it. A screen reader hears
  // the turn a frame later, from the new layer's focus event as before.
  const layerPage = useAfterPaint(current);
  const focus = useFocusFollows<HTMLDivElement>(layerPage, true);
  const cameByTab = useTabFocus();
  const [first] = useState(current);
  const zoom = useEngineZoom();
  claimFocus.current = focus.claim;
  focusNow.current = () => focus.ref.current?.focus({ preventScroll: true });

  // The error line's Try again had the keyboard and is gone with the line: the page takes it back.
  const hadError = useRef(false);
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (error === null && hadError.current && (active === null || active === document.body)) {
      focus.ref.current?.focus({ preventScroll: true });
    }
    hadError.current = error !== null;
  }, [error, focus.ref]);

  // A turn while the scrolling element has the keyboard (Tab brought it there) gives it to the new page's
  // layer, which a screen reader then says, as at every other turn.
  useLayoutEffect(() => {
    if (document.activeElement === areaRef.current && areaRef.current !== null) focus.ref.current?.focus({ preventScroll: true });
  }, [current, areaRef, focus.ref]);

  // Every turn or jump shows the new page from its top and its start edge (0 is the start in either direction).
  useLayoutEffect(() => {
    areaRef.current?.scrollTo({ top: 0, left: 0 });
  }, [current, areaRef]);

  return (
    <div class="relative flex min-h-0 flex-1">
      {/* The scrolling element is the page's Tab stop, named as the page too; its layer draws its ring. A press
          on the page gives the keyboard to the layer instead, and so does a press on the scrollbars, which the
          engine answers by focusing the scrolling element: the next turn then moves the focus on from the
          layer, and a screen reader says it. */}
      <div
        ref={areaRef}
        tabIndex={0}
        role="region"
        aria-label={t('pageAlt', { page: current })}
        class="peer min-w-0 flex-1 overflow-auto focus:outline-none"
        onFocus={() => {
          if (!cameByTab()) focus.ref.current?.focus({ preventScroll: true });
        }}
        onMouseDown={(e) => {
          if (e.target === e.currentTarget) return;
          e.preventDefault();
          if (document.activeElement !== focus.ref.current) focus.ref.current?.focus({ preventScroll: true });
        }}
      >
        <div class="w-max min-w-full p-6">
          {url !== undefined ? (
            // The drop shadow is a layer of its own behind the page, and the page another: a turn swaps the
            // image alone instead of repainting a large blurred shadow with it.
            <div class="relative mx-auto w-max">
              {/* A dark page is edged in grey: its black would otherwise run into the dark surround. */}
              <div
                aria-hidden="true"
                class={`absolute inset-0 shadow-2xl shadow-black will-change-transform ${darkPage ? 'outline outline-1 outline-slate-500' : ''}`}
              />
              {/* Only the next page is decoded ahead: a page turned back to may still be encoded, and decoding it
                  in the frame that shows it keeps the old page on screen until then instead of a blank. */}
              <img
                src={url}
                decoding="sync"
                alt={t('pageAlt', { page: current })}
                // Inverting turns every hue to its opposite too; turning the hues half round brings them back.
                class={`relative block max-w-none will-change-transform ${darkPage ? '[filter:invert(1)_hue-rotate(180deg)]' : ''}`}
                style={zoom === 1 ? undefined : { zoom: 1 / zoom }}
                // The engine's own word that the bytes are no image, in case it comes before the decode's.
                onError={(e) => onImageFailed(current, e.currentTarget.getAttribute('src') ?? '')}
              />
            </div>
          ) : snapshot.pageCount === 0 ? (
            // Nothing will ever load: say so instead of a loading line that never ends.
            <p id={PAGE_STATUS_ID} role="status" class="mt-16 text-center text-slate-400">
              {t('noPages')}
            </p>
          ) : error === null ? (
            <p id={PAGE_STATUS_ID} class="mt-16 text-center text-slate-400">
              {t('loadingPage', { page: current })}
            </p>
          ) : null}
        </div>
      </div>
      <div
        key={layerPage}
        ref={focus.ref}
        {...focus.handlers}
        tabIndex={-1}
        role="region"
        aria-label={t('pageAlt', { page: layerPage })}
        aria-describedby={`${layerPage === first ? `${READER_TITLE_ID} ` : ''}${READER_COUNT_ID} ${PAGE_STATUS_ID}`}
        class={pageFocusRing}
      />
    </div>
  );
}
