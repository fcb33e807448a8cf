import type { PageMeta } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';

interface Props {
  /** The page asked for last, which the buttons move from. */
  page: number;
  /** Where the last answer that arrived lies, which the line names. */
  meta: PageMeta;
  setPage: (page: number) => void;
}

export function Pagination({ page, meta, setPage }: Props) {
  const { t, pageOf } = useLocale();
  return (
    <nav class="flex flex-wrap items-center justify-center gap-4">
      <Button disabled={page <= 1} onClick={() => setPage(page - 1)}>
        {t('previous')}
      </Button>
      <span class="text-sm text-slate-300">{pageOf(meta.page, meta.totalPages, meta.total)}</span>
      <Button disabled={page >= meta.totalPages} onClick={() => setPage(page + 1)}>
        {t('next')}
      </Button>
    </nav>
  );
}
