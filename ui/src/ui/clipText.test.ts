import { clipText } from './clipText';

describe('clipText', () => {
  const clef = '\u{1D11E}'; // two UTF-16 code units
  it.each([
    ['shorter than the limit', 'Atlas', 10, 'Atlas'],
    ['exactly the limit', 'Atlas', 5, 'Atlas'],
    ['one over the limit', 'Atlases', 6, 'Atlase…'],
    ['the empty text', '', 0, ''],
    ['a limit of zero', 'Atlas', 0, '…'],
    ['characters of two code units, kept whole', clef.repeat(4), 3, `${clef.repeat(3)}…`],
    ['two-unit characters that fit by characters, not by units', clef.repeat(3), 3, clef.repeat(3)],
    ['Persian', 'کتابخانه\u200cی من', 8, 'کتابخانه…'],
  ])('%s', (_case, text, max, clipped) => {
    expect(clipText(text, max)).toBe(clipped);
  });

  it('cuts a text of a million letters to the limit', () => {
    expect(clipText('W'.repeat(1_000_000), 300)).toBe(`${'W'.repeat(300)}…`);
  });
});
