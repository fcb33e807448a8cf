import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { createLocale, type Locale } from './locale';

export const LocaleContext = createContext<Locale>(createLocale('fa'));

export function useLocale(): Locale {
  return useContext(LocaleContext);
}
