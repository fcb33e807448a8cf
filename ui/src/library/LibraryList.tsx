import { useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { ErrorBox } from '../ui/ErrorBox';
import { ItemCard } from './ItemCard';
import { Pagination } from './Pagination';
import { useLibraryListing } from './useLibraryListing';

/**
 * The most cards one page of the listing lays out. The server decides how many items a page holds;
 * laying out a card costs about 2 ms in the real engine, so a page of thousands would hold the
 * window for seconds. The rest of such a page is counted in a line below the cards.
 */
export const MAX_CARDS = 100;

interface Props {
  onOpen: (pdfId: string) => void;
  /** An item whose open button takes the focus when it is listed. */
  focusItem?: string | null;
}

export function LibraryList({ onOpen, focusItem = null }: Props) {
  const { t, count, translateError } = useLocale();
  const [page, setPage] = useState(1);
  const { listing, error } = useLibraryListing(page);

  return (
    <section class="space-y-4 p-4">
      {error !== '' && <ErrorBox>{translateError(error)}</ErrorBox>}
      {listing && listing.items.length === 0 && <p class="text-slate-400">{t('noDocs')}</p>}
      {listing && listing.items.length > 0 && (
        <ul class="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {listing.items.slice(0, MAX_CARDS).map((item) => (
            <ItemCard key={item.id} item={item} onOpen={onOpen} takeFocus={item.id === focusItem} />
          ))}
        </ul>
      )}
      {listing && listing.items.length > MAX_CARDS && (
        <p class="text-sm text-slate-400">{t('notShown', { count: count(listing.items.length - MAX_CARDS) })}</p>
      )}
      {listing && listing.meta.totalPages > 1 && <Pagination page={page} meta={listing.meta} setPage={setPage} />}
    </section>
  );
}
