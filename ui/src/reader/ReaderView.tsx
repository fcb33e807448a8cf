import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { leaveFullScreen, toggleFullScreen, useFullScreen, useToolbarReveal } from './fullScreen';
import { KeyHelp } from './KeyHelp';
import { PageArea } from './PageArea';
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
  const fullScreen = useFullScreen();
  const toolbarShown = useToolbarReveal(fullScreen, toolbarRef);

  // Full screen belongs to reading: leaving the reader leaves it.
  useEffect(() => () => leaveFullScreen(), []);

  useReaderKeys({ pageWindow, dir, areaRef, helpOpen, openHelp });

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
        />
      </div>
      {snapshot.error !== null && (
        <ErrorBox class="m-3 flex items-center justify-between gap-3">
          {/* A text, which the box cuts and wraps: the server words its own refusals, at any length. */}
          {translateError(snapshot.error)}
          <Button onClick={() => void pageWindow.goTo(snapshot.current)}>{t('tryAgain')}</Button>
        </ErrorBox>
      )}
      <PageArea snapshot={snapshot} areaRef={areaRef} onImageFailed={pageWindow.imageFailed} />
      {helpOpen && <KeyHelp onClose={() => setHelpOpen(false)} />}
    </div>
  );
}
