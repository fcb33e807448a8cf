import { useEffect, useState } from 'preact/hooks';

/**
 * Full screen through the engine's own request, so that the window manager sees an ordinary full-screen
 * window. The engine asks for a key press or click behind the request, so these run from input handlers.
 */
export function isFullScreen(doc: Document = document): boolean {
  return doc.fullscreenElement != null;
}

export function toggleFullScreen(doc: Document = document): void {
  const request = isFullScreen(doc) ? doc.exitFullscreen?.() : doc.documentElement.requestFullscreen?.();
  // Refused (no user action behind it, or the engine does not allow it): the window simply stays as it is.
  request?.catch(() => undefined);
}

export function leaveFullScreen(doc: Document = document): void {
  if (isFullScreen(doc)) doc.exitFullscreen?.().catch(() => undefined);
}

/** Whether the window is in full screen, following the engine's changes (Escape, F11, leaving the reader). */
export function useFullScreen(): boolean {
  const [full, setFull] = useState(isFullScreen);
  useEffect(() => {
    const onChange = () => setFull(isFullScreen());
    document.addEventListener('fullscreenchange', onChange);
    onChange();
    return () => document.removeEventListener('fullscreenchange', onChange);
  }, []);
  return full;
}

/** How close to the top edge (CSS pixels) the pointer brings the hidden toolbar back. */
export const REVEAL_EDGE = 6;
/** How long (ms) the toolbar stays after the pointer and the focus have left it. */
export const HIDE_AFTER = 2000;

/**
 * Whether the toolbar shows: always out of full screen; in full screen it shows while the pointer is at the top
 * edge or over it, or the focus is in it, and hides a moment after both have left.
 */
export function useToolbarReveal(fullScreen: boolean, toolbar: { current: HTMLElement | null }): boolean {
  const [shown, setShown] = useState(true);
  useEffect(() => {
    if (!fullScreen) {
      setShown(true);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const inside = () => {
      const bar = toolbar.current;
      return bar !== null && (bar.contains(document.activeElement) || bar.matches(':hover'));
    };
    const hideLater = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (!inside()) setShown(false);
      }, HIDE_AFTER);
    };
    const show = () => {
      clearTimeout(timer);
      setShown(true);
    };
    const onMove = (e: MouseEvent) => {
      if (e.clientY <= REVEAL_EDGE || toolbar.current?.contains(e.target as Node)) show();
      else hideLater();
    };
    const onFocusIn = (e: FocusEvent) => {
      if (toolbar.current?.contains(e.target as Node)) show();
      else hideLater();
    };
    hideLater();
    window.addEventListener('mousemove', onMove);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('mousemove', onMove);
      document.removeEventListener('focusin', onFocusIn);
    };
  }, [fullScreen, toolbar]);
  return shown;
}

/** How long (ms) the page number stays in full screen after a turn or a pointer move. */
export const COUNTER_FOR = 1500;

/**
 * Whether full screen's page number shows: a moment after each change of `current` and each pointer move,
 * never out of full screen (the toolbar shows the number there).
 */
export function useCounterFlash(fullScreen: boolean, current: number): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (!fullScreen) {
      setShown(false);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const flash = () => {
      clearTimeout(timer);
      setShown(true);
      timer = setTimeout(() => setShown(false), COUNTER_FOR);
    };
    flash();
    window.addEventListener('mousemove', flash);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('mousemove', flash);
    };
  }, [fullScreen, current]);
  return shown;
}
