/**
 * A point of the page held in view across a zoom change: where it lies on the page image (as a fraction of the
 * image's size) and where it stood in the page area's view. The new image is the same page at another size, so
 * the same fraction of it is brought back under the same place in the view, where scrolling allows.
 */
export interface ZoomAnchor {
  fx: number;
  fy: number;
  viewX: number;
  viewY: number;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/**
 * The image's box in the page area's scrolling coordinates (those of scrollLeft and scrollTop). The box is
 * its frame's, which it fills: the engine gives an image with a zoom of its own (under the desktop's larger
 * text) its unzoomed size, not the size it is laid out at.
 */
function imageBox(area: HTMLElement, image: HTMLElement) {
  const a = area.getBoundingClientRect();
  const i = (image.parentElement ?? image).getBoundingClientRect();
  return {
    left: i.left - a.left - area.clientLeft + area.scrollLeft,
    top: i.top - a.top - area.clientTop + area.scrollTop,
    width: i.width,
    height: i.height,
  };
}

/** The anchor at a point given in window coordinates (the pointer), or at the view's centre when none. */
export function anchorAt(area: HTMLElement, image: HTMLElement, point?: { x: number; y: number }): ZoomAnchor | null {
  const box = imageBox(area, image);
  if (box.width <= 0 || box.height <= 0) return null;
  const a = area.getBoundingClientRect();
  const viewX = point ? point.x - a.left - area.clientLeft : area.clientWidth / 2;
  const viewY = point ? point.y - a.top - area.clientTop : area.clientHeight / 2;
  return {
    fx: clamp01((area.scrollLeft + viewX - box.left) / box.width),
    fy: clamp01((area.scrollTop + viewY - box.top) / box.height),
    viewX,
    viewY,
  };
}

/** Scrolls the page area so that the anchor's point of the (new) image stands where it stood. */
export function restoreAnchor(area: HTMLElement, image: HTMLElement, anchor: ZoomAnchor): void {
  const box = imageBox(area, image);
  area.scrollTo({
    left: box.left + anchor.fx * box.width - anchor.viewX,
    top: box.top + anchor.fy * box.height - anchor.viewY,
  });
}
