import { useEffect, useState } from 'preact/hooks';

/**
 * The zoom the engine gives the whole page when the desktop's text is larger (its font resolution over
 * 96 dpi): the window's width in device pixels over its width in CSS pixels, 1 when they agree. The page
 * images are drawn at 1 over it, so that they keep their natural size on the screen while the interface's
 * text and controls grow.
 */
export function engineZoom(outerWidth: number, innerWidth: number): number {
  if (!(outerWidth > 0) || !(innerWidth > 0)) return 1;
  const zoom = outerWidth / innerWidth;
  // A pixel of rounding either way is no zoom.
  return Math.abs(outerWidth - innerWidth) <= 1 ? 1 : Math.round(zoom * 100) / 100;
}

/** The engine's zoom of the page, followed as the window or the desktop's text size changes. */
export function useEngineZoom(): number {
  const read = () => engineZoom(window.outerWidth, window.innerWidth);
  const [zoom, setZoom] = useState(read);
  useEffect(() => {
    const update = () => setZoom(read());
    window.addEventListener('resize', update);
    update();
    return () => window.removeEventListener('resize', update);
  }, []);
  return zoom;
}
