import { useCallback, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { failureMessage } from '../bridge/failure';
import type { Bridge, PagesSession } from '../bridge/types';
import { afterPaint } from '../ui/afterPaint';
import { createPageUrl, revokePageUrl } from './objectUrls';
import { createPageQueue, type PageQueue } from './pageQueue';
import { previousAttemptsDone, registerAttempt } from './sessionOrder';

interface Attempt {
  live: boolean;
  pageQueue: PageQueue | null;
  /** Set by the first close; later closes wait for the same work. */
  closing: Promise<void> | null;
  ended: (closing: Promise<void>) => void;
}

export interface ReaderSession {
  answer: PagesSession | null;
  pageQueue: PageQueue | null;
  /** Message of a failed open, empty otherwise. */
  openError: string;
  retry: () => void;
  /** Ends the document session; resolves once the page queue is disposed and the session closed. */
  close: () => Promise<void>;
}

const ignore = () => undefined;

function closeAttempt(bridge: Bridge, attempt: Attempt): Promise<void> {
  if (!attempt.closing) {
    attempt.closing = attempt.pageQueue ? attempt.pageQueue.dispose() : bridge.closeSession().catch(ignore);
    attempt.ended(attempt.closing);
  }
  return attempt.closing;
}

function pageQueueFor(bridge: Bridge, opened: PagesSession): PageQueue {
  return createPageQueue({
    pageCount: opened.pageCount,
    grantedWindow: opened.window,
    bridge,
    // A neighbour's bytes that arrive during a turn would bring their copy, a render and a decode into the
    // frame that shows the turned page: a neighbour's fetch starts once that frame is painted.
    beforeNeighbour: afterPaint,
    createUrl: createPageUrl,
    revokeUrl: revokePageUrl,
  });
}

/**
 * Opens the document once per attempt and makes sure every session that was opened is closed again. The first
 * attempt shows `startPage` when the document has it, page 1 otherwise; a retry starts from page 1.
 */
export function useReaderSession(pdfId: string, startPage = 1): ReaderSession {
  const bridge = useBridge();
  const [retries, setRetries] = useState(0);
  const [answer, setAnswer] = useState<PagesSession | null>(null);
  const [pageQueue, setPageQueue] = useState<PageQueue | null>(null);
  const [openError, setOpenError] = useState('');
  const current = useRef<Attempt | null>(null);

  // Before the first paint, not after it: the open's request leaves without waiting for a frame.
  useLayoutEffect(() => {
    let ended!: (closing: Promise<void>) => void;
    const endedPromise = new Promise<void>((resolve) => (ended = resolve));
    const attempt: Attempt = { live: true, pageQueue: null, closing: null, ended };
    current.current = attempt;
    setAnswer(null);
    setPageQueue(null);
    setOpenError('');

    const opening = previousAttemptsDone(bridge).then(async () => {
      if (!attempt.live) return;
      let opened: PagesSession;
      try {
        opened = await bridge.openPdf(pdfId);
      } catch (reason) {
        if (attempt.live) setOpenError(failureMessage(reason));
        return;
      }
      if (!attempt.live) {
        // The attempt ended while the document was opening: end the session nobody will read.
        await bridge.closeSession().catch(ignore);
        return;
      }
      const created = pageQueueFor(bridge, opened);
      attempt.pageQueue = created;
      // The first page's request is queued before the reader's first render, which then runs while it is away.
      const first = retries === 0 && startPage <= opened.pageCount ? startPage : 1;
      void created.open(first);
      setPageQueue(created);
      setAnswer(opened);
    });
    registerAttempt(bridge, opening.then(() => endedPromise));

    return () => {
      attempt.live = false;
      void closeAttempt(bridge, attempt);
    };
    // The start page is the reader's first: a later change does not move it.
  }, [bridge, pdfId, retries]);

  const retry = useCallback(() => setRetries((n) => n + 1), []);
  const close = useCallback(
    () => (current.current ? closeAttempt(bridge, current.current) : Promise.resolve()),
    [bridge],
  );

  return { answer, pageQueue, openError, retry, close };
}
