import { useEffect, useRef } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { PageArea } from './PageArea';
import { keyOwnedByControl, pageStepFor, scrollPageArea, scrollStepFor } from './pageKeys';
import type { PageWindow } from './pageWindow';
import { Toolbar } from './Toolbar';
import { usePageSnapshot } from './usePageSnapshot';

interface Props {
  title: string;
  pageWindow: PageWindow;
  onClose: () => void;
}

export function ReaderView({ title, pageWindow, onClose }: Props) {
  const { dir, t, translateError } = useLocale();
  const snapshot = usePageSnapshot(pageWindow);

  const areaRef = useRef<HTMLDivElement>(null);

  // The page area has the keyboard from the moment the document is shown.
  useEffect(() => {
    areaRef.current?.focus({ preventScroll: true });
  }, []);

  useEffect(() => {
    // On the whole window, so page turns also work while the page-number box has the focus.
    const onKey = (e: KeyboardEvent) => {
      // Shortcuts with modifiers belong to the engine and the desktop; the zoom list keeps its own keys.
      if (e.ctrlKey || e.altKey || e.metaKey || e.defaultPrevented) return;
      if (e.target instanceof HTMLSelectElement) return;
      const step = pageStepFor(e.key, dir);
      if (step !== null) {
        e.preventDefault();
        void (step === 'next' ? pageWindow.next() : pageWindow.prev());
        return;
      }
      const scroll = scrollStepFor(e.key, e.shiftKey);
      if (scroll === null || areaRef.current === null || keyOwnedByControl(e.target, e.key)) return;
      e.preventDefault();
      scrollPageArea(areaRef.current, scroll);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [pageWindow, dir]);

  return (
    <div class="flex h-screen flex-col">
      <Toolbar title={title} snapshot={snapshot} pageWindow={pageWindow} onClose={onClose} />
      {snapshot.error !== null && (
        <ErrorBox class="m-3 flex items-center justify-between gap-3">
          <p dir="auto">{translateError(snapshot.error)}</p>
          <Button onClick={() => void pageWindow.goTo(snapshot.current)}>{t('tryAgain')}</Button>
        </ErrorBox>
      )}
      <PageArea snapshot={snapshot} areaRef={areaRef} />
    </div>
  );
}
