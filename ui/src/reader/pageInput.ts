/**
 * Reads the page-number box: ASCII digits with optional surrounding spaces. An empty box reads as 0;
 * anything else (Persian digits, fractions, signs) is not a number.
 */
export function readPageInput(text: string): number {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  return /^[0-9]+$/.test(trimmed) ? Number(trimmed) : Number.NaN;
}
