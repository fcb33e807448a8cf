import { useLocale } from '../i18n/LocaleContext';
import { CenteredCard } from '../ui/CenteredCard';

/** The address is fixed at build time, so this screen has no way out. */
export function NoServerScreen() {
  const { t } = useLocale();
  return (
    <CenteredCard>
      <h1 class="text-lg font-semibold">{t('notConfigured')}</h1>
      <p class="text-sm text-slate-300">
        {t('noServerA')}
        <code dir="ltr" class="rounded bg-slate-800 px-1 font-mono text-slate-100">
          INKWARDEN_SERVER
        </code>
        {t('noServerB')}
      </p>
    </CenteredCard>
  );
}
