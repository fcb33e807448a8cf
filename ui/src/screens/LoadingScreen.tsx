import { useLocale } from '../i18n/LocaleContext';

export function LoadingScreen() {
  const { t } = useLocale();
  return <p class="flex min-h-screen items-center justify-center text-slate-400">{t('loading')}</p>;
}
