export const FALLBACK_MESSAGE = 'Something went wrong';

/** The core fails with a bare text; the engine may wrap it in an Error. Anything else has no usable text. */
export function failureMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason && typeof reason.message === 'string') {
    return reason.message;
  }
  return FALLBACK_MESSAGE;
}

export function toError(reason: unknown): Error {
  return new Error(failureMessage(reason));
}
