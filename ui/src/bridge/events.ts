import type { BridgeHost } from './transport';
import type { Unsubscribe } from './types';

export const CORE_EVENT = 'inkwarden-event';

export interface CoreEventDetail {
  event: string;
  payload: unknown;
}

function detailOf(e: Event): CoreEventDetail | null {
  const detail: unknown = (e as CustomEvent<unknown>).detail;
  if (typeof detail !== 'object' || detail === null || !('event' in detail)) return null;
  return detail as CoreEventDetail;
}

export function onCoreEvent(host: BridgeHost, name: string, handler: (payload: unknown) => void): Unsubscribe {
  const listener = (e: Event) => {
    const detail = detailOf(e);
    if (detail?.event === name) handler(detail.payload);
  };
  host.addEventListener(CORE_EVENT, listener);
  return () => host.removeEventListener(CORE_EVENT, listener);
}
