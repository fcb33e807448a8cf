// The focused element and its focus indicator as drawn: the ring's width and
// colour and the colours on either side of it, from the element's computed
// style (an outline, or a box-shadow ring with or without an offset band,
// outside the element or inset), and their contrast ratios.
import { accessibility } from './roles.mjs';

const pageScript = String.raw`${accessibility}
const e = document.activeElement;
if (!e || e === document.body) return null;
const style = getComputedStyle(e);
const opaque = (c) => !/^rgba\(.*, 0\)$/.test(c) && c !== 'transparent';
const backdrop = (() => {
  for (let a = e.parentElement; a; a = a.parentElement) {
    const c = getComputedStyle(a).backgroundColor;
    if (opaque(c)) return c;
  }
  return getComputedStyle(document.documentElement).backgroundColor;
})();
const own = opaque(style.backgroundColor) ? style.backgroundColor : backdrop;
const border = parseFloat(style.borderTopWidth) > 0 ? style.borderTopColor : null;
const layers = (style.boxShadow === 'none' ? '' : style.boxShadow).split(/,(?![^(]*\))/).map((layer) => {
  const color = layer.match(/rgba?\([^)]*\)/)?.[0] ?? '';
  const lengths = layer.replace(color, '').match(/-?[\d.]+px/g)?.map(parseFloat) ?? [];
  return { color, spread: lengths[3] ?? 0, inset: /\binset\b/.test(layer) };
}).filter((l) => l.spread > 0 && opaque(l.color)).sort((a, b) => a.spread - b.spread);
let ring = null;
if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 && opaque(style.outlineColor)) {
  ring = { kind: 'outline', width: parseFloat(style.outlineWidth), color: style.outlineColor,
           adjacent: [parseFloat(style.outlineOffset) > 0 ? backdrop : (border ?? own), backdrop] };
} else if (layers.length > 0) {
  const outer = layers.at(-1);
  const band = layers.length > 1 ? layers.at(-2) : null;
  ring = { kind: outer.inset ? 'inset ring' : 'ring', width: outer.spread - (band?.spread ?? 0), color: outer.color,
           adjacent: outer.inset ? [own, border ?? backdrop] : [band?.color ?? border ?? own, backdrop] };
}
return { role: roleOf(e), name: nameOf(e), matchesFocusVisible: e.matches(':focus-visible'), ring };`;

const channels = (color) => color.match(/[\d.]+/g).slice(0, 3).map(Number);
const luminance = (color) => {
  const [r, g, b] = channels(color).map((v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

export function contrast(a, b) {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// { role, name, ring: { kind, width, color, adjacent, contrast } } for the
// focused element, contrast being the lowest against the adjacent colours;
// null when nothing but the page has the focus.
export async function focusRing(session) {
  const focused = await session.execute(pageScript);
  if (focused?.ring) {
    focused.ring.contrast = Math.min(...focused.ring.adjacent.map((c) => contrast(focused.ring.color, c)));
  }
  return focused;
}
