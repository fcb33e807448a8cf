import { useBridge } from '../bridge/BridgeContext';
import type { SessionUser } from '../bridge/types';
import { useLocale } from '../i18n/LocaleContext';
import { LibraryList } from '../library/LibraryList';
import { Button } from '../ui/Button';

interface Props {
  user: SessionUser | null;
  /** The document whose reader just closed: its card takes the focus back. */
  returnFocusTo: string | null;
  onOpen: (pdfId: string) => void;
  onSignedOut: () => void;
}

export function LibraryPage({ user, returnFocusTo, onOpen, onSignedOut }: Props) {
  const bridge = useBridge();
  const { t } = useLocale();

  const signOut = () => {
    // A failed sign-out leaves everything as it was.
    bridge.logout().then(onSignedOut, () => undefined);
  };

  return (
    <div class="min-h-screen">
      <header class="flex items-center justify-between gap-4 border-b border-slate-800 px-4 py-3">
        <h1 class="text-lg font-semibold">{t('myLibrary')}</h1>
        <div class="flex items-center gap-3">
          {user && (
            <span class="text-sm text-slate-300">
              <bdi>{user.email}</bdi>
            </span>
          )}
          <Button onClick={signOut}>{t('signOut')}</Button>
        </div>
      </header>
      <LibraryList onOpen={onOpen} focusItem={returnFocusTo} />
    </div>
  );
}
