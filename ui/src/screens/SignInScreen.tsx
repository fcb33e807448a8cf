import { useLayoutEffect, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import { useLocale } from '../i18n/LocaleContext';
import { Button } from '../ui/Button';
import { CenteredCard } from '../ui/CenteredCard';
import { ErrorBox } from '../ui/ErrorBox';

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
  return (
    <CenteredCard>
      <h1 class="text-lg font-semibold">{t('signIn')}</h1>
      <p class="text-sm text-slate-300">{t('signInHelp')}</p>
      {shown !== '' && <ErrorBox>{shown}</ErrorBox>}
      {waiting && <p class="text-sm text-slate-400">{t('waiting')}</p>}
      <Button variant="primary" class="w-full" onClick={() => void start()}>
        {waiting ? t('openAgain') : t('signInBrowser')}
      </Button>
    </CenteredCard>
  );
}
