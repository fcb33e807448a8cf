import { useLayoutEffect, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { CenteredCard } from '../ui/CenteredCard';
import { ErrorBox } from '../ui/ErrorBox';
import { useFocusFollows } from '../ui/useFocusFollows';

// The texts that describe the button. Each id is on the text itself: WebKit describes by an alert's or a
// status line's name, which is empty, instead of its text.
const FAILURE_ID = 'sign-in-failure';
const WAITING_ID = 'sign-in-waiting';

interface Props {
  /** Message of the last failed browser sign-in, empty when none. */
  failure: string;
  clearFailure: () => void;
}

export function SignInScreen({ failure, clearFailure }: Props) {
  const bridge = useBridge();
  const { t, translateError } = useLocale();
  const [error, setError] = useState('');
  const [waiting, setWaiting] = useState(false);

  // A reported failure ends the wait at once, before any later press can start a new one.
  useLayoutEffect(() => {
    if (failure !== '') setWaiting(false);
  }, [failure]);

  const start = async () => {
    setError('');
    clearFailure();
    setWaiting(true);
    try {
      await bridge.startBrowserLogin();
    } catch (reason) {
      setError(failureMessage(reason));
      setWaiting(false);
    }
  };

  const shown = translateError(error !== '' ? error : failure);
  // The button is made anew when the wait starts or ends, described by the line that says why: the one
  // pressed keeps the keyboard, and a screen reader says the waiting line or the failure.
  const { ref, handlers: focus } = useFocusFollows<HTMLButtonElement>(waiting);
  return (
    <CenteredCard>
      <h1 class="text-lg font-semibold">{t('signIn')}</h1>
      <p class="text-sm text-slate-300">{t('signInHelp')}</p>
      <div class="space-y-4 empty:hidden">
        {shown !== '' && <ErrorBox messageId={FAILURE_ID}>{shown}</ErrorBox>}
        {waiting && (
          <p role="status" class="text-sm text-slate-400">
            <span id={WAITING_ID}>{t('waiting')}</span>
          </p>
        )}
      </div>
      <Button
        key={waiting ? 'again' : 'start'}
        buttonRef={ref}
        {...focus}
        aria-describedby={`${FAILURE_ID} ${WAITING_ID}`}
        variant="primary"
        class="w-full"
        onClick={() => void start()}
      >
        {waiting ? t('openAgain') : t('signInBrowser')}
      </Button>
    </CenteredCard>
  );
}
