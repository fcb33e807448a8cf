import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button, controlHeight } from '../ui/Button';
import { clipText, TEXT_LIMITS } from '../ui/clipText';
import { FitText } from '../ui/FitText';
import { focusRing } from '../ui/focusRing';
import { Icon, IconButton } from '../ui/IconButton';
import { MenuButton } from '../ui/MenuButton';
import { useFocusFollows } from '../ui/useFocusFollows';
import { READER_COUNT_ID, READER_TITLE_ID } from './PageArea';
import { PAGE_BOX_ATTRIBUTE } from './pageKeys';
import { readPageInput } from './pageInput';
import type { PageQueue } from './pageQueue';
import type { PageSnapshot } from './pageStore';
import { ZOOM_LEVELS, zoomLabel } from './zoomLevels';

interface Props {
  title: string;
  snapshot: PageSnapshot;
  pageQueue: PageQueue;
  onClose: () => void;
  fullScreen: boolean;
  onFullScreen: () => void;
  onHelp: () => void;
  darkPage: boolean;
  onDarkPage: () => void;
  /** Goes to a page typed into the page box (one that exists and is not shown). */
  onJump: (page: number) => void;
}

const height = controlHeight.compact;
const field = `${height} rounded-md border border-slate-700 bg-slate-950 text-sm text-slate-100 ${focusRing}`;

/** Arrows that point along the reading direction: they are mirrored in right-to-left. */
const ICONS = {
  previous: 'M10 3.5 5.5 8l4.5 4.5',
  next: 'M6 3.5 10.5 8 6 12.5',
  enterFullScreen: 'M2 6V2h4M14 6V2h-4M2 10v4h4M14 10v4h-4',
  leaveFullScreen: 'M6 2v4H2M10 2v4h4M6 14v-4H2M10 14v-4h4',
  moon: 'M13.5 10.5A6 6 0 0 1 5.5 2.5a6 6 0 1 0 8 8z',
  // A keyboard: the list is of the reader's keys.
  help: 'M1.75 4.25h12.5v7.5H1.75zM4.5 6.75h.01M7 6.75h.01M9.5 6.75h.01M12 6.75h.01M5 9.25h6',
  expand: 'M5 6.5 8 9.5l3-3',
  more: 'M7 3.5a1 1 0 1 0 2 0 1 1 0 1 0-2 0M7 8a1 1 0 1 0 2 0 1 1 0 1 0-2 0M7 12.5a1 1 0 1 0 2 0 1 1 0 1 0-2 0',
} as const;

/**
 * One row of controls of one height: Close, the title in the free space, the turn buttons around the page box
 * and the page count, the zoom list, and the icon buttons, which fold into a menu below 600 CSS pixels (a
 * narrow window with large text). The title gives its room first; a row that still does not fit (twice the
 * text in the narrowest window) wraps rather than push a control out of the window.
 */
export function Toolbar(props: Props) {
  const { title, snapshot, pageQueue, onClose, fullScreen, onFullScreen, onHelp, onJump, darkPage, onDarkPage } = props;
  const { t } = useLocale();
  const { current, pageCount, scale } = snapshot;
  // What is typed into the box, for the page shown when it was typed: every turn shows its own number again,
  // in the render that moves the page (no second render for it), and never overwrites text typed afterwards.
  const turn = useRef({ page: current, count: 0 });
  if (turn.current.page !== current) turn.current = { page: current, count: turn.current.count + 1 };
  const [typed, setTyped] = useState<{ text: string; turn: number } | null>(null);
  const pageText = typed !== null && typed.turn === turn.current.count ? typed.text : String(current);
  const fullScreenName = t(fullScreen ? 'leaveFullScreen' : 'fullScreen');
  // A turn by these buttons makes them anew, described by the counter: the one pressed keeps the keyboard
  // and a screen reader says the new page.
  const { ref: prevRef, handlers: prevFocus } = useFocusFollows<HTMLButtonElement>(current);
  const { ref: nextRef, handlers: nextFocus } = useFocusFollows<HTMLButtonElement>(current);


  // Read the box itself: a state update from the last keystroke may not have rendered yet.
  const onPageKey = (e: JSX.TargetedKeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    const page = readPageInput(e.currentTarget.value);
    if (page >= 1 && page <= pageCount && page !== current) onJump(page);
  };
  const shown = pageCount === 0 ? 0 : current;
  const fullScreenIcon = <Icon d={fullScreen ? ICONS.leaveFullScreen : ICONS.enterFullScreen} />;
  const moonIcon = <Icon d={ICONS.moon} fill={darkPage ? 'currentColor' : 'none'} />;
  // Room for the longest number the box can hold, whatever is typed.
  const digits = String(Math.max(pageCount, 1)).length;

  return (
    <div class="flex flex-wrap items-center gap-2 border-b border-slate-800 bg-slate-900 px-2 py-1.5">
      <Button size="compact" onClick={onClose}>
        {t('close')}
      </Button>
      <FitText id={READER_TITLE_ID} text={clipText(title, TEXT_LIMITS.title)} class="min-w-0 flex-1 basis-12 px-1 font-medium ltr:text-left rtl:text-right" />
      <div class="flex items-center gap-1">
        <IconButton
          key={`previous ${current}`}
          size="compact"
          label={t('previous')}
          buttonRef={prevRef}
          {...prevFocus}
          aria-describedby={READER_COUNT_ID}
          disabled={current <= 1}
          onClick={() => pageQueue.prev()}
        >
          <Icon d={ICONS.previous} flip />
        </IconButton>
        {/* The box shows the page and takes the one to go to; the count beside it makes one "3 / 120". */}
        <div dir="ltr" class="flex items-center gap-1.5 text-sm tabular-nums text-slate-300">
          <input
            type="text"
            inputMode="numeric"
            {...{ [PAGE_BOX_ATTRIBUTE]: '' }}
            aria-label={t('goTo')}
            title={t('goTo')}
            value={pageText}
            onInput={(e) => setTyped({ text: e.currentTarget.value, turn: turn.current.count })}
            onKeyDown={onPageKey}
            style={{ width: `calc(${digits + 1}ch + 1rem)` }}
            class={`${field} px-2 text-center tabular-nums`}
          />
          <span aria-hidden="true">/ {pageCount}</span>
        </div>
        {/* The counter as one text, for assistive technology: it describes the page and the turn buttons.
            The id is on a plain element inside: WebKit describes by a live region's name, which is empty. */}
        <span role="status" aria-live="polite" class="sr-only">
          <span id={READER_COUNT_ID}>{`${shown} / ${pageCount}`}</span>
        </span>
        <IconButton
          key={`next ${current}`}
          size="compact"
          label={t('next')}
          buttonRef={nextRef}
          {...nextFocus}
          aria-describedby={READER_COUNT_ID}
          disabled={current >= pageCount}
          onClick={() => pageQueue.next()}
        >
          <Icon d={ICONS.next} flip />
        </IconButton>
      </div>
      {/* The engine's own arrow is drawn for a light theme: the list draws its own, at the end side. */}
      <div class="relative">
        <select
          aria-label={t('zoom')}
          title={t('zoom')}
          value={String(scale)}
          onChange={(e) => void pageQueue.setScale(Number(e.currentTarget.value))}
          class={`${field} appearance-none pe-7 ps-2.5 tabular-nums`}
        >
          {ZOOM_LEVELS.map((level) => (
            <option key={level} value={String(level)}>
              {zoomLabel(level)}
            </option>
          ))}
        </select>
        <span class="pointer-events-none absolute inset-y-0 end-2 flex items-center text-slate-400">
          <Icon d={ICONS.expand} />
        </span>
      </div>
      {/* The less used controls: their own buttons where there is room, one menu of them where there is not
          (a narrow window with large text). */}
      <div class="flex items-center gap-1 max-[599px]:hidden">
        <IconButton size="compact" label={fullScreenName} onClick={onFullScreen}>
          {fullScreenIcon}
        </IconButton>
        {/* A toggle: its name stays, its pressed state (drawn checked) says whether the page is dark. */}
        <IconButton size="compact" label={t('darkPage')} aria-pressed={darkPage} variant={darkPage ? 'checked' : 'secondary'} onClick={onDarkPage}>
          {moonIcon}
        </IconButton>
        <IconButton size="compact" label={t('keyHelp')} aria-haspopup="dialog" onClick={onHelp}>
          <Icon d={ICONS.help} />
        </IconButton>
      </div>
      <MenuButton
        size="compact"
        class="min-[600px]:hidden"
        label={t('moreControls')}
        icon={<Icon d={ICONS.more} fill="currentColor" />}
        items={[
          { label: fullScreenName, icon: fullScreenIcon, onSelect: onFullScreen },
          { label: t('darkPage'), icon: moonIcon, onSelect: onDarkPage, checked: darkPage },
          { label: t('keyHelp'), icon: <Icon d={ICONS.help} />, onSelect: onHelp },
        ]}
      />
    </div>
  );
}
