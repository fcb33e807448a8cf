import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import type { LibraryItem, Paginated } from '../bridge/types';

export interface LibraryListing {
  listing: Paginated<LibraryItem> | null;
  /** Message of the last failed request; empty after a success. */
  error: string;
  /** How many requests have failed, so that each failure is news even when its message is the last one's. */
  failures: number;
}

export interface LibraryListingState extends LibraryListing {
  /** Asks for the same page again. */
  retry: () => void;
}

/**
 * Fetches a listing page whenever `page` changes; only the newest request's answer is applied. The request goes
 * out before the screen's first paint, not a frame after it.
 */
export function useLibraryListing(page: number): LibraryListingState {
  const bridge = useBridge();
  const [state, setState] = useState<LibraryListing>({ listing: null, error: '', failures: 0 });
  const [attempt, setAttempt] = useState(0);
  const latest = useRef(0);

  useLayoutEffect(() => {
    const request = ++latest.current;
    const isLatest = () => request === latest.current;
    bridge.library(page).then(
      (listing) => {
        if (isLatest()) setState((prev) => ({ listing, error: '', failures: prev.failures }));
      },
      (reason: unknown) => {
        if (isLatest()) setState((prev) => ({ ...prev, error: failureMessage(reason), failures: prev.failures + 1 }));
      },
    );
    return () => {
      // Once the screen is gone no answer is applied at all.
      if (isLatest()) latest.current++;
    };
  }, [bridge, page, attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...state, retry };
}
