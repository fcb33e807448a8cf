import { useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { ErrorBox } from '../ui/ErrorBox';
import { CardGrid } from './CardGrid';
import { Pagination } from './Pagination';
import { useLibraryListing } from './useLibraryListing';

interface Props {
  onOpen: (pdfId: string) => void;
  /** An item whose open button takes the focus when it is listed. */
  focusItem?: string | null;
}

export function LibraryList({ onOpen, focusItem = null }: Props) {
  const { t, translateError } = useLocale();
  const [page, setPage] = useState(1);
  const { listing, error } = useLibraryListing(page);

  return (
    <section class="space-y-4 p-4">
      {error !== '' && <ErrorBox>{translateError(error)}</ErrorBox>}
      {listing && listing.items.length === 0 && <p class="text-slate-400">{t('noDocs')}</p>}
      {listing && listing.items.length > 0 && (
        <CardGrid items={listing.items} onOpen={onOpen} focusItem={focusItem} />
      )}
      {listing && listing.meta.totalPages > 1 && <Pagination page={page} meta={listing.meta} setPage={setPage} />}
    </section>
  );
}
