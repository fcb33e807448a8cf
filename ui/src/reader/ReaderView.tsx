import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { keepResumePoint } from '../app/resumePoint';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { leaveFullScreen, toggleFullScreen, useCounterFlash, useFullScreen, useToolbarReveal } from './fullScreen';
import { KeyHelp } from './KeyHelp';
import { PAGE_ERROR_ID, PageArea } from './PageArea';
import type { PageQueue } from './pageQueue';
import { Toolbar } from './Toolbar';
import { usePageSnapshot } from './usePageSnapshot';
import { useReaderKeys } from './useReaderKeys';

interface Props {
  pdfId: string;
  title: string;
  pageQueue: PageQueue;
  onClose: () => void;
}

export function ReaderView({ pdfId, title, pageQueue, onClose }: Props) {
  const { dir, t, translateError } = useLocale();
  const snapshot = usePageSnapshot(pageQueue);

  const areaRef = useRef<HTMLDivElement>(null);
  const toolbarRef = useRef<HTMLDivElement>(null);
  const [helpOpen, setHelpOpen] = useState(false);
  const openHelp = useCallback(() => setHelpOpen(true), []);
  // The page shown with its lightness turned over, for reading at night and with low vision: the same image,
  // drawn through a filter, so that nothing is fetched again; held for this reading only.
  const [darkPage, setDarkPage] = useState(false);
  const toggleDarkPage = useCallback(() => setDarkPage((on) => !on), []);
  const fullScreen = useFullScreen();
  const toolbarShown = useToolbarReveal(fullScreen, toolbarRef);
  const counterShown = useCounterFlash(fullScreen, snapshot.current);

  // Full screen belongs to reading: leaving the reader leaves it.
  useEffect(() => () => leaveFullScreen(), []);
  // The page address says where the reader is, for a reload of the view to come back to.
  useEffect(() => keepResumePoint({ pdfId, page: snapshot.current }), [pdfId, snapshot.current]);
  useEffect(() => () => keepResumePoint(null), []);

  useReaderKeys({ pageQueue, dir, areaRef, helpOpen, openHelp, toggleDarkPage });

  // An error line gives the keyboard to its Try again, described by the line, so that a screen reader says
  // it (text that appears in place reaches none); the page's layer takes the keyboard back once it is gone.
  // A box being typed into keeps the keyboard: the keys that follow are the reader's, not Try again's.
  const tryAgainRef = useRef<HTMLButtonElement>(null);
  const claimPageFocus = useRef<() => void>(() => undefined);
  const focusPage = useRef<() => void>(() => undefined);
  // Full screen hides the toolbar: a control of it that had the keyboard (the full-screen button, the page
  // box) gives it to the page, or the toolbar would stay for the focus, or hide with the focus in it.
  // So does a turn in full screen: the toolbar then goes whatever had the keyboard.
  useLayoutEffect(() => {
    if (fullScreen && toolbarRef.current?.contains(document.activeElement)) focusPage.current();
  }, [fullScreen, snapshot.current]);
  useLayoutEffect(() => {
    if (snapshot.error !== null && !(document.activeElement instanceof HTMLInputElement)) {
      tryAgainRef.current?.focus({ preventScroll: true });
    }
  }, [snapshot.error]);

  return (
    <div class="relative flex h-screen flex-col">
      {/* In full screen the toolbar lies over the page, out of sight until it is wanted. */}
      <div
        ref={toolbarRef}
        class={
          fullScreen
            ? `absolute inset-x-0 top-0 z-10 transition-transform ${toolbarShown ? '' : '-translate-y-full'}`
            : ''
        }
      >
        <Toolbar
          title={title}
          snapshot={snapshot}
          pageQueue={pageQueue}
          onClose={onClose}
          fullScreen={fullScreen}
          onFullScreen={() => toggleFullScreen()}
          onHelp={openHelp}
          darkPage={darkPage}
          onDarkPage={toggleDarkPage}
          onJump={(page) => {
            // The keyboard goes to the page jumped to, which a screen reader then says with its counter.
            claimPageFocus.current();
            void pageQueue.goTo(page);
          }}
        />
      </div>
      {snapshot.error !== null && (
        <ErrorBox class="m-3 flex items-center justify-between gap-3" messageId={PAGE_ERROR_ID}>
          {/* A text, which the box cuts and wraps: the server words its own refusals, at any length. */}
          {translateError(snapshot.error)}
          <Button buttonRef={tryAgainRef} aria-describedby={PAGE_ERROR_ID} onClick={() => void pageQueue.goTo(snapshot.current)}>
            {t('tryAgain')}
          </Button>
        </ErrorBox>
      )}
      <PageArea
        snapshot={snapshot}
        areaRef={areaRef}
        onImageFailed={pageQueue.imageFailed}
        claimFocus={claimPageFocus}
        focusNow={focusPage}
        darkPage={darkPage}
      />
      {/* Where the reader is, in full screen: shown a moment at each turn and pointer move. A screen reader hears
          it from the page itself. */}
      {fullScreen && (
        <div
          aria-hidden="true"
          dir="ltr"
          class={`pointer-events-none absolute bottom-6 left-1/2 z-10 -translate-x-1/2 rounded-full border border-slate-700 bg-slate-900/90 px-4 py-1.5 text-sm tabular-nums text-slate-100 shadow-lg transition-opacity duration-300 ${counterShown ? 'opacity-100' : 'opacity-0'}`}
        >
          {`${snapshot.pageCount === 0 ? 0 : snapshot.current} / ${snapshot.pageCount}`}
        </div>
      )}
      {helpOpen && <KeyHelp onClose={() => setHelpOpen(false)} />}
    </div>
  );
}
