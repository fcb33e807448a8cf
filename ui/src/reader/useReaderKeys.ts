import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import type { Dir } from '../i18n/language';
import { isFullScreen, leaveFullScreen, toggleFullScreen } from './fullScreen';
import { focusOwnerOf, LINE_STEP, readerKeyAction, scrollPageArea, type PageStep } from './pageKeys';
import type { PageQueue } from './pageQueue';
import { createWheelOn, horizontalEdges, keyScrollOn, verticalEdges } from './scrollOn';
import { anchorAt, restoreAnchor, type ZoomAnchor } from './zoomAnchor';
import { createWheelZoom, steppedLevel, type ZoomStep } from './zoomKeys';

interface Options {
  pageQueue: PageQueue;
  dir: Dir;
  areaRef: RefObject<HTMLElement>;
  /** While the key list is open it has the keyboard to itself. */
  helpOpen: boolean;
  openHelp: () => void;
  toggleDarkPage: () => void;
}

/** How the page area is to stand once a given page at a given scale has its image. */
interface PendingView {
  page: number;
  scale: number;
  apply: (area: HTMLElement, image: HTMLImageElement) => void;
}

const shownImage = (area: HTMLElement) => area.querySelector('img');
const isReady = (image: HTMLImageElement | null): image is HTMLImageElement =>
  image !== null && image.complete && image.naturalWidth > 0;

/** A wheel movement in CSS pixels, whatever unit the event counts in. */
function pixels(delta: number, mode: number, area: HTMLElement): number {
  if (mode === WheelEvent.DOM_DELTA_LINE) return delta * LINE_STEP;
  if (mode === WheelEvent.DOM_DELTA_PAGE) return delta * area.clientHeight;
  return delta;
}

/**
 * The reader's keys and wheel, on the whole window while the reader is shown: page turns, scrolling (on past
 * the page's edges), zoom steps, full screen and the key list. Every turn goes through next/prev and every zoom
 * through setScale.
 */
export function useReaderKeys({ pageQueue, dir, areaRef, helpOpen, openHelp, toggleDarkPage }: Options): void {
  const pending = useRef<PendingView | null>(null);

  // Applies a pending view once its page shows at its scale: now, when the image is already in, or at its load.
  const settle = () => {
    const area = areaRef.current;
    const want = pending.current;
    if (area === null || want === null) return;
    const { current, scale, urls } = pageQueue.getSnapshot();
    if (want.page !== current || want.scale !== scale) {
      pending.current = null;
      return;
    }
    const image = shownImage(area);
    if (!isReady(image) || image.getAttribute('src') !== urls.get(current)) return;
    pending.current = null;
    want.apply(area, image);
  };
  // After the page area's own move to the top of a new page.
  useLayoutEffect(settle);

  useEffect(() => {
    const area = areaRef.current;
    if (area === null) return;
    area.addEventListener('load', settle, true);
    return () => area.removeEventListener('load', settle, true);
  });

  useEffect(() => {
    if (helpOpen) return;

    const turn = (step: PageStep, fromBottom = false) => {
      const { page } = step === 'next' ? pageQueue.next() : pageQueue.prev();
      if (fromBottom && page !== null) {
        pending.current = {
          page,
          scale: pageQueue.getSnapshot().scale,
          apply: (a) => a.scrollTo({ top: a.scrollHeight }),
        };
        settle();
      }
    };

    const zoom = (step: ZoomStep, point?: { x: number; y: number }) => {
      const { scale, current } = pageQueue.getSnapshot();
      const level = steppedLevel(scale, step);
      if (level === null) return;
      const area = areaRef.current;
      const image = area && shownImage(area);
      const anchor: ZoomAnchor | null = area && isReady(image) ? anchorAt(area, image, point) : null;
      void pageQueue.setScale(level);
      pending.current = anchor && { page: current, scale: level, apply: (a, i) => restoreAnchor(a, i, anchor) };
    };

    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented) return;
      if (e.key === 'Escape') {
        // In full screen Escape leaves it, and does nothing else.
        if (isFullScreen()) {
          e.preventDefault();
          leaveFullScreen();
        }
        return;
      }
      const owner = focusOwnerOf(e.target, pageQueue.getSnapshot().current);
      const action = readerKeyAction(e, owner, dir);
      if (action === null) return;
      e.preventDefault();
      switch (action.kind) {
        case 'turn':
          return turn(action.step);
        case 'zoom':
          return zoom(action.step);
        case 'fullScreen':
          return toggleFullScreen();
        case 'help':
          return openHelp();
        case 'darkPage':
          return toggleDarkPage();
        case 'scroll': {
          const area = areaRef.current;
          if (area === null) return;
          const on = keyScrollOn(action.step, verticalEdges(area), e.repeat);
          if (on !== null) return turn(on, on === 'prev');
          return scrollPageArea(area, action.step);
        }
      }
    };

    const wheelZoom = createWheelZoom();
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey) return;
      // Control with the wheel is the reader's zoom, never the engine's own.
      e.preventDefault();
      const area = areaRef.current;
      if (area === null) return;
      const step = wheelZoom(pixels(e.deltaY, e.deltaMode, area), e.timeStamp);
      if (step !== null) zoom(step, { x: e.clientX, y: e.clientY });
    };

    const wheelOn = createWheelOn();
    const onAreaWheel = (e: WheelEvent) => {
      const area = areaRef.current;
      if (e.ctrlKey || e.altKey || e.metaKey || area === null) return;
      const dx = pixels(e.deltaX, e.deltaMode, area);
      // Across, on is the reading direction: leftwards in right-to-left.
      const move = { down: pixels(e.deltaY, e.deltaMode, area), across: dir === 'ltr' ? dx : -dx };
      const edges = { down: verticalEdges(area), across: horizontalEdges(area, dir) };
      const { on, axis } = wheelOn(move, edges, e.timeStamp);
      if (on === null) return;
      // The movement that turns does not also scroll the new page.
      e.preventDefault();
      if (on !== 'hold') turn(on, axis === 'down' && on === 'prev');
    };

    const area = areaRef.current;
    window.addEventListener('keydown', onKey);
    window.addEventListener('wheel', onWheel, { passive: false });
    area?.addEventListener('wheel', onAreaWheel, { passive: false });
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('wheel', onWheel);
      area?.removeEventListener('wheel', onAreaWheel);
    };
  }, [pageQueue, dir, areaRef, helpOpen, openHelp, toggleDarkPage]);
}
