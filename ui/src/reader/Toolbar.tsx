import type { JSX } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { focusRing } from '../ui/focusRing';
import { useFocusFollows } from '../ui/useFocusFollows';
import { READER_COUNT_ID, READER_TITLE_ID } from './PageArea';
import { PAGE_BOX_ATTRIBUTE } from './pageKeys';
import { clipText, TEXT_LIMITS } from '../ui/clipText';
import { readPageInput } from './pageInput';
import type { PageSnapshot, PageWindow } from './pageWindow';
import { ZOOM_LEVELS, zoomLabel } from './zoomLevels';

interface Props {
  title: string;
  snapshot: PageSnapshot;
  pageWindow: PageWindow;
  onClose: () => void;
  fullScreen: boolean;
  onFullScreen: () => void;
  onHelp: () => void;
  darkPage: boolean;
  onDarkPage: () => void;
  /** Goes to a page typed into the page box (one that exists and is not shown). */
  onJump: (page: number) => void;
}

export function Toolbar(props: Props) {
  const { title, snapshot, pageWindow, onClose, fullScreen, onFullScreen, onHelp, onJump, darkPage, onDarkPage } = props;
  const { t } = useLocale();
  const { current, pageCount, scale } = snapshot;
  const [pageText, setPageText] = useState(String(current));
  const fullScreenName = t(fullScreen ? 'leaveFullScreen' : 'fullScreen');
  // A turn by these buttons makes them anew, described by the counter: the one pressed keeps the keyboard
  // and a screen reader says the new page.
  const { ref: prevRef, handlers: prevFocus } = useFocusFollows<HTMLButtonElement>(current);
  const { ref: nextRef, handlers: nextFocus } = useFocusFollows<HTMLButtonElement>(current);

  // Synchronously with the render that moved the page, so it never overwrites text typed afterwards.
  useLayoutEffect(() => setPageText(String(current)), [current]);

  // Read the box itself: a state update from the last keystroke may not have rendered yet.
  const onPageKey = (e: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    const page = readPageInput(e.currentTarget.value);
    if (page >= 1 && page <= pageCount && page !== current) onJump(page);
  };

  return (
    // Wraps onto more lines where the window is narrow or the desktop's text large, rather than pushing
    // controls out of the window; the title keeps room for a few words.
    <div class="flex flex-wrap items-center gap-x-3 gap-y-2 border-b border-slate-800 bg-slate-900 px-3 py-2">
      <Button onClick={onClose}>{t('close')}</Button>
      {/* The title's own direction decides where it is cut; the interface's decides where it sits. */}
      <h1 id={READER_TITLE_ID} dir="auto" class="min-w-0 flex-1 basis-32 truncate font-medium ltr:text-left rtl:text-right">
        {clipText(title, TEXT_LIMITS.title)}
      </h1>
      <Button
        key={`previous ${current}`}
        buttonRef={prevRef}
        {...prevFocus}
        aria-describedby={READER_COUNT_ID}
        disabled={current <= 1}
        onClick={() => void pageWindow.prev()}
      >
        {t('previous')}
      </Button>
      {/* The id is on a plain element inside: WebKit describes by a live region's name, which is empty. */}
      <span role="status" aria-live="polite" dir="ltr" class="text-sm tabular-nums text-slate-300">
        <span id={READER_COUNT_ID}>{`${pageCount === 0 ? 0 : current} / ${pageCount}`}</span>
      </span>
      <Button
        key={`next ${current}`}
        buttonRef={nextRef}
        {...nextFocus}
        aria-describedby={READER_COUNT_ID}
        disabled={current >= pageCount}
        onClick={() => void pageWindow.next()}
      >
        {t('next')}
      </Button>
      <label class="flex items-center gap-2 text-sm text-slate-300">
        <span>{t('goTo')}</span>
        <input
          type="text"
          inputMode="numeric"
          {...{ [PAGE_BOX_ATTRIBUTE]: '' }}
          aria-label={t('goTo')}
          value={pageText}
          onInput={(e) => setPageText(e.currentTarget.value)}
          onKeyDown={onPageKey}
          class={`w-16 rounded-md border border-slate-700 bg-slate-950 px-2 py-1 text-slate-100 ${focusRing}`}
        />
      </label>
      <select
        aria-label={t('zoom')}
        value={String(scale)}
        onChange={(e) => void pageWindow.setScale(Number(e.currentTarget.value))}
        class={`appearance-none rounded-md border border-slate-700 bg-slate-950 px-3 py-1 text-sm text-slate-100 ${focusRing}`}
      >
        {ZOOM_LEVELS.map((level) => (
          <option key={level} value={String(level)}>
            {zoomLabel(level)}
          </option>
        ))}
      </select>
      {/* Small icon buttons, named for assistive technology and with the name as their tooltip. */}
      <Button aria-label={fullScreenName} title={fullScreenName} class="px-2.5" onClick={onFullScreen}>
        <svg aria-hidden="true" viewBox="0 0 16 16" class="h-4 w-4" fill="none" stroke="currentColor" stroke-width="1.5">
          <path d={fullScreen ? 'M6 1v5H1M10 1v5h5M6 15v-5H1M10 15v-5h5' : 'M1 6V1h5M15 6V1h-5M1 10v5h5M15 10v5h-5'} />
        </svg>
      </Button>
      {/* A toggle: its name stays, its pressed state says whether the page is dark. */}
      <Button aria-label={t('darkPage')} title={t('darkPage')} aria-pressed={darkPage} class="px-2.5" onClick={onDarkPage}>
        <svg aria-hidden="true" viewBox="0 0 16 16" class="h-4 w-4" fill={darkPage ? 'currentColor' : 'none'} stroke="currentColor" stroke-width="1.5">
          <path d="M13.5 10.5A6 6 0 0 1 5.5 2.5a6 6 0 1 0 8 8z" />
        </svg>
      </Button>
      <Button aria-label={t('keyHelp')} title={t('keyHelp')} aria-haspopup="dialog" class="px-3" onClick={onHelp}>
        <span aria-hidden="true">?</span>
      </Button>
    </div>
  );
}
