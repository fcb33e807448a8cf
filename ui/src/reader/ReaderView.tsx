import { useEffect } from 'preact/hooks';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { PageArea } from './PageArea';
import { pageStepFor } from './pageKeys';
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

  useEffect(() => {
    // On the whole window, so the keys also work while the page-number box has the focus.
    const onKey = (e: KeyboardEvent) => {
      const step = pageStepFor(e.key, dir);
      if (step === null) return;
      e.preventDefault();
      void (step === 'next' ? pageWindow.next() : pageWindow.prev());
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [pageWindow, dir]);

  return (
    <div class="flex h-screen flex-col">
      <Toolbar title={title} snapshot={snapshot} pageWindow={pageWindow} onClose={onClose} />
      {snapshot.error !== null && (
        <ErrorBox class="m-3 flex items-center justify-between gap-3">
          <span>{translateError(snapshot.error)}</span>
          <Button onClick={() => void pageWindow.goTo(snapshot.current)}>{t('tryAgain')}</Button>
        </ErrorBox>
      )}
      <PageArea snapshot={snapshot} />
    </div>
  );
}
