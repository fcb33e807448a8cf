import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { leaveFullScreen, toggleFullScreen, useFullScreen, useToolbarReveal } from './fullScreen';
import { KeyHelp } from './KeyHelp';
import { PAGE_ERROR_ID, PageArea } from './PageArea';
import type { PageWindow } from './pageWindow';
import { Toolbar } from './Toolbar';
import { usePageSnapshot } from './usePageSnapshot';
import { useReaderKeys } from './useReaderKeys';

interface Props {
  title: string;
  pageWindow: PageWindow;
  onClose: () => void;
}

export function ReaderView({ title, pageWindow, onClose }: Props) {
  const { dir, t, translateError } = useLocale();
  const snapshot = usePageSnapshot(pageWindow);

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

  // Full screen belongs to reading: leaving the reader leaves it.
  useEffect(() => () => leaveFullScreen(), []);

  useReaderKeys({ pageWindow, dir, areaRef, helpOpen, openHelp, toggleDarkPage });

  // An error line gives the keyboard to its Try again, described by the line, so that a screen reader says
  // it (text that appears in place reaches none); the page's layer takes the keyboard back once it is gone.
  // A box being typed into keeps the keyboard: the keys that follow are the reader's, not Try again's.
  const tryAgainRef = useRef<HTMLButtonElement>(null);
  const claimPageFocus = useRef<() => void>(() => undefined);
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
          pageWindow={pageWindow}
          onClose={onClose}
          fullScreen={fullScreen}
          onFullScreen={() => toggleFullScreen()}
          onHelp={openHelp}
          darkPage={darkPage}
          onDarkPage={toggleDarkPage}
          onJump={(page) => {
            // The keyboard goes to the page jumped to, which a screen reader then says with its counter.
            claimPageFocus.current();
            void pageWindow.goTo(page);
          }}
        />
      </div>
      {snapshot.error !== null && (
        <ErrorBox class="m-3 flex items-center justify-between gap-3" messageId={PAGE_ERROR_ID}>
          {/* A text, which the box cuts and wraps: the server words its own refusals, at any length. */}
          {translateError(snapshot.error)}
          <Button buttonRef={tryAgainRef} aria-describedby={PAGE_ERROR_ID} onClick={() => void pageWindow.goTo(snapshot.current)}>
            {t('tryAgain')}
          </Button>
        </ErrorBox>
      )}
      <PageArea snapshot={snapshot} areaRef={areaRef} onImageFailed={pageWindow.imageFailed} claimFocus={claimPageFocus} darkPage={darkPage} />
      {helpOpen && <KeyHelp onClose={() => setHelpOpen(false)} />}
    </div>
  );
}
