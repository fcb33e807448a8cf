export type Lang = 'en' | 'fa';
export type Dir = 'ltr' | 'rtl';

function readStoredLang(): string | null {
  return window.localStorage.getItem('lang');
}

/** Only the exact value "en" selects English; anything else, or storage that cannot be read, is Persian. */
export function readLanguage(read: () => string | null = readStoredLang): Lang {
  try {
    return read() === 'en' ? 'en' : 'fa';
  } catch {
    return 'fa';
  }
}

export function directionOf(lang: Lang): Dir {
  return lang === 'en' ? 'ltr' : 'rtl';
}

export function applyLanguage(doc: Document, lang: Lang): void {
  const dir = directionOf(lang);
  doc.documentElement.dir = dir;
  doc.documentElement.lang = dir === 'rtl' ? 'fa' : 'en';
}
