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
 * The first `max` characters (code points, so a character outside the Basic Multilingual Plane
 * is never split) of `text`, with "…" in place of the rest when there is more.
 */
export function clipText(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = 0;
  for (let count = 0; count < max && end < text.length; count++) {
    end += (text.codePointAt(end) ?? 0) > 0xffff ? 2 : 1;
  }
  return end >= text.length ? text : `${text.slice(0, end)}…`;
}
