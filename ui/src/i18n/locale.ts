import { directionOf, type Dir, type Lang } from './language';
import { en, fa, type TextKey } from './texts';
import { enErrors, faErrors } from './errorTexts';

export type TextValues = Readonly<Record<string, string | number>>;

export interface Locale {
  readonly lang: Lang;
  readonly dir: Dir;
  t(key: TextKey, values?: TextValues): string;
  pageOf(page: number, totalPages: number, total: number): string;
  translateError(message: string): string;
}

/** Fills {name} placeholders; numbers are written in plain decimal digits. */
export function fill(template: string, values: TextValues = {}): string {
  return template.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}

export function createLocale(lang: Lang): Locale {
  const texts: Readonly<Record<TextKey, string>> = lang === 'en' ? en : fa;
  const errors = lang === 'en' ? enErrors : faErrors;
  // Only the Persian pagination line uses the locale's own digits and grouping.
  const pageNumber = lang === 'en' ? String : (n: number) => new Intl.NumberFormat('fa-IR').format(n);
  return {
    lang,
    dir: directionOf(lang),
    t: (key, values) => fill(texts[key], values),
    pageOf: (page, totalPages, total) =>
      fill(texts.pageOf, { page: pageNumber(page), totalPages: pageNumber(totalPages), total: pageNumber(total) }),
    translateError: (message) => (Object.hasOwn(errors, message) ? errors[message] : message),
  };
}
