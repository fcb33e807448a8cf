import { useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import type { SessionUser } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { LibraryList } from '../library/LibraryList';
import { Button } from '../ui/Button';
import { clipText, TEXT_LIMITS } from '../ui/clipText';
import { ErrorBox } from '../ui/ErrorBox';

interface Props {
  user: SessionUser | null;
  /** The document whose reader just closed: its card takes the focus back. */
  returnFocusTo: string | null;
  onOpen: (pdfId: string) => void;
  onSignedOut: () => void;
}

export function LibraryPage({ user, returnFocusTo, onOpen, onSignedOut }: Props) {
  const bridge = useBridge();
  const { t, translateError } = useLocale();
  // Why the last sign-out failed: the screen stays, and says so (the core
  // fails a sign-out only when the sign-in stays stored).
  const [signOutError, setSignOutError] = useState('');

  const signOut = () => {
    setSignOutError('');
    bridge.logout().then(onSignedOut, (failure: unknown) => setSignOutError(failureMessage(failure)));
  };

  return (
    <div class="min-h-screen">
      {/* The header stays at the top while the cards scroll under it. */}
      <header class="sticky top-0 z-10 flex items-center justify-between gap-4 border-b border-slate-800 bg-slate-950 px-4 py-3">
        <h1 class="shrink-0 text-lg font-semibold">{t('myLibrary')}</h1>
        {/* A long address is cut short with an ellipsis; the button keeps its place. */}
        <div class="flex min-w-0 items-center gap-3">
          {user && (
            <span class="min-w-0 truncate text-sm text-slate-300">
              <bdi>{clipText(user.email, TEXT_LIMITS.email)}</bdi>
            </span>
          )}
          <Button class="shrink-0" onClick={signOut}>
            {t('signOut')}
          </Button>
        </div>
      </header>
      {signOutError !== '' && <ErrorBox class="mx-4 mt-4">{translateError(signOutError)}</ErrorBox>}
      <LibraryList onOpen={onOpen} focusItem={returnFocusTo} />
    </div>
  );
}
