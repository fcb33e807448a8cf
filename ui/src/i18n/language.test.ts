import { applyLanguage, readLanguage } from './language';

describe('readLanguage', () => {
  it.each([
    ['en', 'en'],
    ['EN', 'fa'],
    ['en-US', 'fa'],
    [' en', 'fa'],
    ['fa', 'fa'],
    ['', 'fa'],
    [null, 'fa'],
  ] as const)('stored %j gives %s', (stored, lang) => {
    expect(readLanguage(() => stored)).toBe(lang);
  });

  it('falls back to Persian when storage cannot be read', () => {
    expect(
      readLanguage(() => {
        throw new DOMException('denied', 'SecurityError');
      }),
    ).toBe('fa');
  });

  it('reads the "lang" key of local storage by default and never writes it', () => {
    localStorage.setItem('lang', 'en');
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    expect(readLanguage()).toBe('en');
    expect(setItem).not.toHaveBeenCalled();
    localStorage.clear();
  });
});

describe('applyLanguage', () => {
  it.each([
    ['en', 'ltr', 'en'],
    ['fa', 'rtl', 'fa'],
  ] as const)('%s sets dir %s and lang %s on the document', (lang, dir, docLang) => {
    applyLanguage(document, lang);
    expect(document.documentElement.dir).toBe(dir);
    expect(document.documentElement.lang).toBe(docLang);
  });
});
