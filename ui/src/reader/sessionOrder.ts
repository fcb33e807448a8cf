/**
 * The core holds one document session, so the reader's open and close calls must reach it in order:
 * a close of an earlier attempt that arrived after the next open would end the new session.
 * Each attempt waits here until every earlier attempt on the same bridge has finished with the core.
 */
const tails = new WeakMap<object, Promise<void>>();

export function previousAttemptsDone(bridge: object): Promise<void> {
  return tails.get(bridge) ?? Promise.resolve();
}

export function registerAttempt(bridge: object, finished: Promise<void>): void {
  const previous = previousAttemptsDone(bridge);
  tails.set(
    bridge,
    Promise.all([previous, finished]).then(
      () => undefined,
      () => undefined,
    ),
  );
}
