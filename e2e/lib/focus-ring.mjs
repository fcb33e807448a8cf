// The focused element and its focus indicator as the display shows it. The
// ring's colour, width and centre line come from the element's computed style
// (an outline, or a box-shadow ring with or without an offset band, outside
// the element or inset); a capture of the window then says on which sides
// that colour is really drawn there, and which colours lie next to it, just
// inside and just outside, so the contrast is the one on screen, whatever
// the page scrolls under or over the ring.
import { execFile } from 'node:child_process';
import { decodePng } from './png.mjs';
import { accessibility } from './roles.mjs';

const pageScript = String.raw`${accessibility}
const e = document.activeElement;
if (!e || e === document.body) return null;
const opaque = (c) => !/^rgba\(.*, 0\)$/.test(c) && c !== 'transparent';
// The ring, if the element draws one: centre is how far outside its edge the
// ring's centre line runs (negative: inside).
const ringOf = (element) => {
  const style = getComputedStyle(element);
  if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 && opaque(style.outlineColor)) {
    const width = parseFloat(style.outlineWidth);
    return { kind: 'outline', width, color: style.outlineColor, centre: parseFloat(style.outlineOffset) + width / 2 };
  }
  const layers = (style.boxShadow === 'none' ? '' : style.boxShadow).split(/,(?![^(]*\))/).map((layer) => {
    const color = layer.match(/rgba?\([^)]*\)/)?.[0] ?? '';
    const lengths = layer.replace(color, '').match(/-?[\d.]+px/g)?.map(parseFloat) ?? [];
    return { color, spread: lengths[3] ?? 0, inset: /\binset\b/.test(layer) };
  }).filter((l) => l.spread > 0 && opaque(l.color)).sort((a, b) => a.spread - b.spread);
  if (layers.length === 0) return null;
  const outer = layers.at(-1);
  const band = outer.inset ? 0 : (layers.at(-2)?.spread ?? 0);
  const width = outer.spread - band;
  return { kind: outer.inset ? 'inset ring' : 'ring', width, color: outer.color,
           centre: outer.inset ? -width / 2 : band + width / 2 };
};
// An element whose content scrolls under its edges may leave its ring to an
// overlay that follows it and lets the pointer through.
const next = e.nextElementSibling;
const overlay = next && getComputedStyle(next).pointerEvents === 'none' ? next : null;
const drawer = ringOf(e) ? e : (overlay && ringOf(overlay) ? overlay : e);
const ring = ringOf(drawer);
const box = drawer.getBoundingClientRect();
const edges = { top: box.top, bottom: box.bottom, left: box.left, right: box.right, scale: devicePixelRatio };
return { role: roleOf(e), name: nameOf(e), ring, edges };`;

const channels = (color) => (typeof color === 'string' ? color.match(/[\d.]+/g).slice(0, 3).map(Number) : color);
const luminance = (color) => {
  const [r, g, b] = channels(color).map((v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

// WCAG contrast ratio of two colours, "rgb(…)" texts or [r, g, b].
export function contrast(a, b) {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// The window's pixels as the display shows them (the driver's own screenshot
// waits for a compositor frame that a bare X server never delivers), once the
// last change has had time to be painted.
async function windowPixels(session) {
  const rect = await session.send('GET', '/window/rect');
  await new Promise((resolve) => setTimeout(resolve, 300));
  const png = await new Promise((resolve, reject) => execFile('import',
    ['-window', 'root', '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, 'png24:-'],
    { encoding: 'buffer', maxBuffer: 64 * 1024 * 1024 }, (error, stdout) => (error ? reject(error) : resolve(stdout))));
  return decodePng(png);
}

// Half way along each side of the element: whether the ring's colour is drawn
// on its centre line, and the colours one pixel inside and outside the ring
// (those that fall within the window).
function sides(pixels, { edges, ring }) {
  const pixel = (x, y) => {
    const [px, py] = [Math.floor(x * edges.scale), Math.floor(y * edges.scale)];
    return px >= 0 && py >= 0 && px < pixels.width && py < pixels.height ? pixels.at(px, py) : null;
  };
  const [midX, midY] = [(edges.left + edges.right) / 2, (edges.top + edges.bottom) / 2];
  // A point on each side at `out` pixels outside the element's edge.
  const along = {
    top: (out) => pixel(midX, edges.top - out), bottom: (out) => pixel(midX, edges.bottom + out),
    left: (out) => pixel(edges.left - out, midY), right: (out) => pixel(edges.right + out, midY),
  };
  const wanted = channels(ring.color);
  const half = ring.width / 2 + 1;
  return Object.entries(along).map(([side, at]) => {
    const centre = at(ring.centre);
    return {
      side,
      drawn: centre !== null && centre.every((v, i) => Math.abs(v - wanted[i]) <= 24),
      next: [at(ring.centre - half), at(ring.centre + half)].filter((c) => c !== null),
    };
  });
}

// { role, name, ring: { kind, width, color, drawn, contrast } } for the focused
// element: drawn lists the sides on which the ring is on screen, contrast is
// its lowest ratio against a colour next to it there. Null when nothing but
// the page has the focus.
export async function focusRing(session) {
  const focused = await session.execute(pageScript);
  if (focused?.ring) {
    const seen = sides(await windowPixels(session), focused).filter((s) => s.drawn);
    focused.ring.drawn = seen.map((s) => s.side);
    const ratios = seen.flatMap((s) => s.next.map((c) => contrast(focused.ring.color, c)));
    focused.ring.contrast = ratios.length > 0 ? Math.min(...ratios) : 0;
    focused.ring.next = [...new Set(seen.flatMap((s) => s.next.map((c) => `rgb(${c.join(', ')})`)))];
  }
  return focused;
}
