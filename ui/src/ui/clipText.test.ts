import { clipText, UNITS_PER_CHARACTER } from './clipText';

describe('clipText', () => {
  const clef = '\u{1D11E}'; // two UTF-16 code units
  const flags = '\u{1F1EE}\u{1F1F7}\u{1F1EB}\u{1F1F7}\u{1F1EF}\u{1F1F5}'; // IR FR JP, two regional indicators each
  const family = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}'; // four people joined by three ZWJ
  const kiss = '\u{1F469}\u{1F3FD}\u200D\u2764\uFE0F\u200D\u{1F48B}\u200D\u{1F468}\u{1F3FB}'; // 15 code units
  const england = '\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F}'; // a tag sequence, 14 units
  const ba = '\u0628\u064E'; // beh with fatha
  const bba = '\u0628\u0651\u064E'; // beh with shadda and fatha
  const eAcute = 'e\u0301'; // e with a combining acute accent
  it.each([
    ['shorter than the limit', 'Atlas', 10, 'Atlas'],
    ['exactly the limit', 'Atlas', 5, 'Atlas'],
    ['one over the limit', 'Atlases', 6, 'Atlase…'],
    ['the empty text', '', 0, ''],
    ['a limit of zero', 'Atlas', 0, '…'],
    ['characters of two code units, kept whole', clef.repeat(4), 3, `${clef.repeat(3)}…`],
    ['two-unit characters that fit by characters, not by units', clef.repeat(3), 3, clef.repeat(3)],
    ['Persian, the non-joiner staying with its letter', 'کتابخانه\u200cی من', 8, 'کتابخانه\u200c…'],
    ['flags, cut between two', flags, 2, `${flags.slice(0, 8)}…`],
    ['flags, cut before the first', flags, 0, '…'],
    ['flags exactly at the limit', flags, 3, flags],
    ['a family, kept whole', `${family}${family}`, 1, `${family}…`],
    ['a family exactly at the limit', `${family}${family}`, 2, `${family}${family}`],
    ['a kiss with skin tones and a regional flag, kept whole', `${kiss}${england}${kiss}`, 2, `${kiss}${england}…`],
    ['Persian letters with vowel signs', `${ba}${bba}${ba}`, 2, `${ba}${bba}…`],
    ['Persian letters with vowel signs exactly at the limit', `${ba}${bba}${ba}`, 3, `${ba}${bba}${ba}`],
    ['combining accents', `caf${eAcute} cr${eAcute}me`, 4, `caf${eAcute}…`],
    ['an accent at the limit stays with its letter', `${eAcute}${eAcute}`, 1, `${eAcute}…`],
    ['plain ASCII at a word boundary', 'Atlas of the World', 5, 'Atlas…'],
    // A letter with marks that ends exactly on the unit budget, extended by a skin-tone modifier (an astral
    // code point) that lies past it: the letter is not whole without the modifier, so it is left out whole.
    ['a cluster extended past the unit budget by an astral extender', `x${'a' + '\u0301'.repeat(2 * UNITS_PER_CHARACTER - 2)}\u{1F3FB}yz`, 2, 'x…'],
  ])('%s', (_case, text, max, clipped) => {
    expect(clipText(text, max)).toBe(clipped);
  });

  it('cuts a text of a million letters to the limit', () => {
    expect(clipText('W'.repeat(1_000_000), 300)).toBe(`${'W'.repeat(300)}…`);
  });

  it.each([
    ['letters that each carry many marks', `a${'\u0301'.repeat(40)}`.repeat(1000)],
    ['one letter that carries a million marks', `a${'\u0301'.repeat(1_000_000)}`],
    ['one long run of flags across the bound', `a${'\u{1F1EE}'.repeat(100_000)}`],
  ])('bounds the code units of %s', (_case, text) => {
    const clipped = clipText(text, 10);
    expect(clipped.endsWith('…')).toBe(true);
    expect(clipped.length - 1).toBeLessThanOrEqual(10 * UNITS_PER_CHARACTER);
    expect(text.startsWith(clipped.slice(0, -1))).toBe(true);
    // No half of a surrogate pair at the end.
    expect(clipped.slice(0, -1)).toBe(Array.from(clipped.slice(0, -1)).join(''));
  });
});
