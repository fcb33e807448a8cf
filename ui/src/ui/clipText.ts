/**
 * How many characters of a server's text the interface lays out. The server may send a text of
 * any length; laying it out costs time and memory in proportion, and no card, header or toolbar
 * shows more than a few lines of it anyway (the style sheet clamps them). A longer text is cut.
 */
export const TEXT_LIMITS = {
  /** A document's title, on its card and in the reader's toolbar. */
  title: 300,
  /** A document's description on its card. */
  description: 1000,
  /** The signed-in user's e-mail address in the header (an address has at most 254). */
  email: 254,
  /** A message in an error box: the server words its own refusals. */
  message: 1000,
} as const;

/**
 * UTF-16 code units a cut text may hold per character of its limit. The longest characters people
 * write (a flag of a region, a family or a kiss with skin tones) take up to 15; a character is not
 * bounded at all (a letter may carry any number of marks), so a text of such characters is cut by
 * this count first.
 */
export const UNITS_PER_CHARACTER = 16;

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * The first `max` characters of `text`, with "…" in place of the rest when there is more. A
 * character is what a reader sees as one (a grapheme cluster): a flag, a joined emoji, a letter
 * with its vowel signs or accents is kept whole or left out whole. The text kept also holds at most
 * `max × UNITS_PER_CHARACTER` code units; only a single character longer than that is cut inside,
 * between code points.
 */
export function clipText(text: string, max: number): string {
  if (text.length <= max) return text;
  const budget = max * UNITS_PER_CHARACTER;
  // Segmenting only the head keeps the cost bounded; a boundary before its last code point is one of the
  // whole text too, since a cluster's end depends only on what precedes it and the next code point. So the
  // head holds the whole code point after the budget: half of an astral extender (a skin-tone modifier)
  // would end the cluster before it.
  const headEnd = budget + (isHighSurrogate(text.charCodeAt(budget)) ? 2 : 1);
  const head = text.length > headEnd ? text.slice(0, headEnd) : text;
  let end = 0;
  let count = 0;
  for (const { index, segment } of graphemes.segment(head)) {
    const next = index + segment.length;
    if (count === max || next > budget) break;
    end = next;
    count++;
  }
  if (end === text.length) return text;
  if (end === 0 && max > 0) end = codePointFloor(text, budget);
  return `${text.slice(0, end)}…`;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/** `at`, or one less when it would split a surrogate pair. */
function codePointFloor(text: string, at: number): number {
  return isHighSurrogate(text.charCodeAt(at - 1)) ? at - 1 : at;
}
