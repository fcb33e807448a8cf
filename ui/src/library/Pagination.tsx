import type { JSX } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { PageMeta } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';

const LINE_ID = 'library-page-line';

interface Props {
  /** The page asked for last, which the buttons move from. */
  page: number;
  /** Where the last answer that arrived lies, which the line names. */
  meta: PageMeta;
  setPage: (page: number) => void;
}

/**
 * The buttons are made anew for every page shown, described by the line: when the keyboard was on them, the
 * one pressed keeps it (the other when it has become disabled), and a screen reader says the new line.
 */
export function Pagination({ page, meta, setPage }: Props) {
  const { t, pageOf } = useLocale();
  const nav = useRef<HTMLElement>(null);
  const pressed = useRef<'previous' | 'next'>('next');
  // Whether the keyboard was on a button here when it fell to the document (a removed or disabled button).
  const had = useRef(false);

  useLayoutEffect(() => {
    const active = document.activeElement;
    const lost = active === null || active === document.body || (active as HTMLButtonElement).disabled === true;
    if (!had.current || !lost) return;
    const enabled = [...(nav.current?.querySelectorAll<HTMLButtonElement>('button:not([disabled])') ?? [])];
    (enabled.find((b) => b.dataset.turn === pressed.current) ?? enabled[0])?.focus();
  }, [meta.page]);

  const onFocusIn = () => {
    had.current = true;
  };
  const onFocusOut = (e: JSX.TargetedFocusEvent<HTMLElement>) => {
    // Kept only when the focus went nowhere: the button left the document or was disabled under it.
    const target = e.target as HTMLButtonElement;
    had.current = e.relatedTarget === null && (!target.isConnected || target.disabled);
  };
  const turn = (to: 'previous' | 'next') => {
    pressed.current = to;
    setPage(to === 'next' ? page + 1 : page - 1);
  };

  return (
    <nav ref={nav} onFocusIn={onFocusIn} onFocusOut={onFocusOut} class="flex flex-wrap items-center justify-center gap-4">
      <Button key={`previous ${meta.page}`} data-turn="previous" aria-describedby={LINE_ID} disabled={page <= 1} onClick={() => turn('previous')}>
        {t('previous')}
      </Button>
      <span id={LINE_ID} class="text-sm text-slate-300">
        {pageOf(meta.page, meta.totalPages, meta.total)}
      </span>
      <Button key={`next ${meta.page}`} data-turn="next" aria-describedby={LINE_ID} disabled={page >= meta.totalPages} onClick={() => turn('next')}>
        {t('next')}
      </Button>
    </nav>
  );
}
