/** The longest a deferred start waits when no frame comes (a hidden window draws none). */
const LONGEST_WAIT_MS = 50;

/**
 * Resolves once the frame being prepared now has been painted, or after a short wait when no frame comes:
 * work started then stays out of that frame.
 */
export function afterPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, LONGEST_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}
