import { useEffect, useId, useRef } from 'preact/hooks';
import type { LibraryItem } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { afterPaint } from '../ui/afterPaint';
import { Button } from '../ui/Button';
import { clipText, TEXT_LIMITS } from '../ui/clipText';
import { canOpen, statusKey } from './itemStatus';

interface Props {
  item: LibraryItem;
  onOpen: (pdfId: string) => void;
  /** Give the open button the focus when the card appears (returning from this document's reader). */
  takeFocus?: boolean;
}

export function ItemCard({ item, onOpen, takeFocus = false }: Props) {
  const { t } = useLocale();
  const card = useRef<HTMLLIElement>(null);
  // Focused once painted: a card that is not yet laid out (its run skipped by content-visibility) has no
  // text for a screen reader to name its button by.
  useEffect(() => {
    if (!takeFocus) return;
    let live = true;
    void afterPaint().then(() => {
      if (live) card.current?.querySelector('button')?.focus();
    });
    return () => {
      live = false;
    };
  }, [takeFocus]);
  // The card is named by its title, and its button described by the title and the status line, so that a
  // screen reader moving to an Open button says which document it opens and why it may not (Orca says no
  // name of a list item the focus enters). The button's name is given
  // outright too: the engine names a button by its laid-out text, and a card in a run that content-visibility
  // skips has none yet when Tab or a return from the reader focuses it.
  // The ids are the interface's own: a server's id may hold a space (no id at all to an id reference) or come
  // twice in one listing (a document shared by two routes), which would name one card by another's title.
  const id = useId();
  const titleId = `${id}-title`;
  const statusId = `${id}-status`;
  return (
    <li ref={card} aria-labelledby={titleId} class="flex min-w-0 flex-col gap-2 rounded-lg border border-slate-800 bg-slate-900 p-4">
      {/* Titles and descriptions may be in either script; each keeps its own direction. A word of
          any length breaks rather than widening the card, and a few lines of each are shown. */}
      <h2 id={titleId} class="line-clamp-3 font-medium [overflow-wrap:anywhere]">
        <bdi>{clipText(item.title, TEXT_LIMITS.title)}</bdi>
      </h2>
      {item.description ? (
        <p class="line-clamp-4 text-sm text-slate-400 [overflow-wrap:anywhere]">
          <bdi>{clipText(item.description, TEXT_LIMITS.description)}</bdi>
        </p>
      ) : null}
      <p id={statusId} class="text-xs text-slate-400">
        {t(statusKey(item))}
      </p>
      <div class="mt-auto pt-2">
        <Button
          variant="primary"
          disabled={!canOpen(item)}
          aria-label={t('open')}
          aria-describedby={`${titleId} ${statusId}`}
          onClick={() => onOpen(item.id)}
        >
          {t('open')}
        </Button>
      </div>
    </li>
  );
}
