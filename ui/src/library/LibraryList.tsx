import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { CardGrid } from './CardGrid';
import { Pagination } from './Pagination';
import { useLibraryListing } from './useLibraryListing';

const ERROR_ID = 'library-error';

interface Props {
  onOpen: (pdfId: string) => void;
  /** An item whose open button takes the focus when it is listed. */
  focusItem?: string | null;
}

export function LibraryList({ onOpen, focusItem = null }: Props) {
  const { t, translateError } = useLocale();
  const [page, setPage] = useState(1);
  const { listing, error, failures, retry } = useLibraryListing(page);
  const section = useRef<HTMLElement>(null);
  const tryAgain = useRef<HTMLButtonElement>(null);
  const retried = useRef(false);

  // A failure gives the keyboard to Try again, described by the message, so that a screen reader says what
  // went wrong; once a retry has brought the listing, the first card's button takes it back.
  useLayoutEffect(() => {
    if (failures > 0) tryAgain.current?.focus();
  }, [failures]);
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (!retried.current || error !== '' || (active !== null && active !== document.body)) return;
    retried.current = false;
    section.current?.querySelector<HTMLButtonElement>('button:not([disabled])')?.focus();
  }, [listing, error]);

  return (
    <section ref={section} class="space-y-4 p-4">
      {error !== '' && (
        <ErrorBox class="flex items-center justify-between gap-3" messageId={ERROR_ID}>
          {translateError(error)}
          <Button
            key={failures}
            buttonRef={tryAgain}
            aria-describedby={ERROR_ID}
            class="shrink-0"
            onClick={() => {
              retried.current = true;
              retry();
            }}
          >
            {t('tryAgain')}
          </Button>
        </ErrorBox>
      )}
      {listing && listing.items.length === 0 && <p class="text-slate-400">{t('noDocs')}</p>}
      {listing && listing.items.length > 0 && (
        <CardGrid items={listing.items} onOpen={onOpen} focusItem={focusItem} />
      )}
      {listing && listing.meta.totalPages > 1 && <Pagination page={page} meta={listing.meta} setPage={setPage} />}
    </section>
  );
}
