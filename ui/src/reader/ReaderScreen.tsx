import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { ReaderView } from './ReaderView';
import { useReaderSession } from './useReaderSession';

interface Props {
  pdfId: string;
  onBack: () => void;
}

export function ReaderScreen({ pdfId, onBack }: Props) {
  const { t, translateError } = useLocale();
  const { answer, pageWindow, openError, retry, close } = useReaderSession(pdfId);

  if (openError !== '' && !answer) {
    return (
      <main class="flex min-h-screen flex-col items-center justify-center gap-4 p-4">
        <ErrorBox class="max-w-sm">{translateError(openError)}</ErrorBox>
        <div class="flex gap-3">
          <Button variant="primary" onClick={retry}>
            {t('tryAgain')}
          </Button>
          <Button onClick={onBack}>{t('back')}</Button>
        </div>
      </main>
    );
  }
  if (!answer || !pageWindow) {
    return <p class="flex min-h-screen items-center justify-center text-slate-400">{t('opening')}</p>;
  }
  // Leave only once the page window is disposed and the session closed.
  const closeAndLeave = () => void close().then(onBack);
  return <ReaderView title={answer.title} pageWindow={pageWindow} onClose={closeAndLeave} />;
}
