import { useEffect, useRef, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import type { LibraryItem, Paginated } from '../bridge/types';

export interface LibraryListing {
  listing: Paginated<LibraryItem> | null;
  /** Message of the last failed request; empty after a success. */
  error: string;
}

/** Fetches a listing page whenever `page` changes; only the newest request's answer is applied. */
export function useLibraryListing(page: number): LibraryListing {
  const bridge = useBridge();
  const [state, setState] = useState<LibraryListing>({ listing: null, error: '' });
  const latest = useRef(0);

  useEffect(() => {
    const request = ++latest.current;
    const isLatest = () => request === latest.current;
    bridge.library(page).then(
      (listing) => {
        if (isLatest()) setState({ listing, error: '' });
      },
      (reason: unknown) => {
        if (isLatest()) setState((prev) => ({ ...prev, error: failureMessage(reason) }));
      },
    );
    return () => {
      // Once the screen is gone no answer is applied at all.
      if (isLatest()) latest.current++;
    };
  }, [bridge, page]);

  return state;
}
