const done = Promise.resolve();
const ignore = () => undefined;

/**
 * Runs tasks strictly one after another. Each task gets a signal that the next start or the close aborts: work
 * of a task superseded so stops before its next call, and drops whatever it still receives.
 */
export interface SerialQueue {
  /** Aborts the task before and queues `task` behind everything queued; resolves once it has run. */
  start(task: (signal: AbortSignal) => Promise<void>): Promise<void>;
  /** Aborts the task before and runs `last` once everything queued has run. */
  close(last: () => Promise<void>): Promise<void>;
}

export function createSerialQueue(): SerialQueue {
  let tail: Promise<void> = done;
  let running = new AbortController();
  return {
    start(task) {
      running.abort();
      running = new AbortController();
      const { signal } = running;
      tail = tail.then(() => task(signal)).catch(ignore);
      return tail;
    },
    close(last) {
      running.abort();
      return tail.then(last).catch(ignore);
    },
  };
}
