import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { ErrorBox } from '../ui/ErrorBox';
import { useFocusFollows } from '../ui/useFocusFollows';
import { ReaderView } from './ReaderView';
import { useReaderSession } from './useReaderSession';

const OPEN_ERROR_ID = 'open-error';

interface Props {
  pdfId: string;
  onBack: () => void;
  /** The page shown first, when the document has it (the reader reopened where it was). */
  startPage?: number;
}

export function ReaderScreen({ pdfId, onBack, startPage = 1 }: Props) {
  const { t, translateError } = useLocale();
  const { answer, pageQueue, openError, retry, close } = useReaderSession(pdfId, startPage);
  const failed = openError !== '' && !answer;
  // The card's button that opened the document is gone: the keyboard goes to Try again, described by the
  // message, so that a screen reader says what went wrong.
  const { ref, handlers: focus } = useFocusFollows<HTMLButtonElement>(failed, true);

  if (failed) {
    return (
      <main class="flex min-h-screen flex-col items-center justify-center gap-4 p-4">
        <div class="max-w-sm">
          <ErrorBox messageId={OPEN_ERROR_ID}>{translateError(openError)}</ErrorBox>
        </div>
        <div class="flex gap-3">
          <Button buttonRef={ref} {...focus} aria-describedby={OPEN_ERROR_ID} variant="primary" onClick={retry}>
            {t('tryAgain')}
          </Button>
          <Button onClick={onBack}>{t('back')}</Button>
        </div>
      </main>
    );
  }
  if (!answer || !pageQueue) {
    return <p class="flex min-h-screen items-center justify-center text-slate-400">{t('opening')}</p>;
  }
  // Leave only once the page queue is disposed and the session closed.
  const closeAndLeave = () => void close().then(onBack);
  return <ReaderView pdfId={pdfId} title={answer.title} pageQueue={pageQueue} onClose={closeAndLeave} />;
}
