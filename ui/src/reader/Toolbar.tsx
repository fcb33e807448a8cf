import type { JSX } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { clipText, TEXT_LIMITS } from '../ui/clipText';
import { readPageInput } from './pageInput';
import type { PageSnapshot, PageWindow } from './pageWindow';
import { ZOOM_LEVELS, zoomLabel } from './zoomLevels';

interface Props {
  title: string;
  snapshot: PageSnapshot;
  pageWindow: PageWindow;
  onClose: () => void;
}

export function Toolbar({ title, snapshot, pageWindow, onClose }: Props) {
  const { t } = useLocale();
  const { current, pageCount, scale } = snapshot;
  const [pageText, setPageText] = useState(String(current));

  // Synchronously with the render that moved the page, so it never overwrites text typed afterwards.
  useLayoutEffect(() => setPageText(String(current)), [current]);

  // Read the box itself: a state update from the last keystroke may not have rendered yet.
  const onPageKey = (e: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') void pageWindow.goTo(readPageInput(e.currentTarget.value));
  };

  return (
    <div class="flex items-center gap-3 border-b border-slate-800 bg-slate-900 px-3 py-2">
      <Button onClick={onClose}>{t('close')}</Button>
      {/* The title's own direction decides where it is cut; the interface's decides where it sits. */}
      <h1 dir="auto" class="min-w-0 flex-1 truncate font-medium ltr:text-left rtl:text-right">
        {clipText(title, TEXT_LIMITS.title)}
      </h1>
      <Button disabled={current <= 1} onClick={() => void pageWindow.prev()}>
        {t('previous')}
      </Button>
      <span aria-live="polite" dir="ltr" class="text-sm tabular-nums text-slate-300">
        {`${current} / ${pageCount}`}
      </span>
      <Button disabled={current >= pageCount} onClick={() => void pageWindow.next()}>
        {t('next')}
      </Button>
      <label class="flex items-center gap-2 text-sm text-slate-300">
        <span>{t('goTo')}</span>
        <input
          type="text"
          inputMode="numeric"
          aria-label={t('goTo')}
          value={pageText}
          onInput={(e) => setPageText(e.currentTarget.value)}
          onKeyDown={onPageKey}
          class="w-16 rounded-md border border-slate-700 bg-slate-950 px-2 py-1 text-slate-100"
        />
      </label>
      <select
        aria-label={t('zoom')}
        value={String(scale)}
        onChange={(e) => void pageWindow.setScale(Number(e.currentTarget.value))}
        class="appearance-none rounded-md border border-slate-700 bg-slate-950 px-3 py-1 text-sm text-slate-100"
      >
        {ZOOM_LEVELS.map((level) => (
          <option key={level} value={String(level)}>
            {zoomLabel(level)}
          </option>
        ))}
      </select>
    </div>
  );
}
