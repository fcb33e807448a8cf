import type { PageBytes, PageRequest } from '../bridge/types';
import type { PageQueueDeps } from '../reader/pageQueue';
import { deferred, type Deferred } from './deferred';

export interface CoreCall {
  label: string;
  scale?: number;
}

/**
 * Page-queue dependencies that record every call as "seek 50", "get 50 focus" or "get 49", and either
 * answer at once (auto) or hold each answer until the test settles it. Image addresses are counted so
 * tests can check that every one made is released exactly once.
 */
interface Options {
  pageCount?: number;
  grantedWindow?: number;
  auto?: boolean;
  /** The byte size of each page's image. */
  pageSize?: (page: number) => number;
  heldBudget?: number;
}

export function scriptedPages({ pageCount = 100, grantedWindow = 2, auto = true, pageSize = () => 1, heldBudget }: Options = {}) {
  const calls: CoreCall[] = [];
  const inFlight: Array<{ label: string; answer: Deferred<unknown>; value: unknown }> = [];
  const created: string[] = [];
  const revoked: string[] = [];
  let closeFails = false;

  function answerOf<T>(label: string, value: T): Promise<T> {
    if (auto) return Promise.resolve(value);
    const answer = deferred<unknown>();
    inFlight.push({ label, answer, value });
    return answer.promise as Promise<T>;
  }

  const deps: PageQueueDeps = {
    pageCount,
    grantedWindow,
    heldBudget,
    bridge: {
      getPage(page: number, { focus, scale }: PageRequest): Promise<PageBytes> {
        const label = `get ${page}${focus ? ' focus' : ''}`;
        calls.push({ label, scale });
        const bytes = new Uint8Array(pageSize(page));
        bytes[0] = page % 256;
        return answerOf(label, bytes);
      },
      seek(page: number) {
        const label = `seek ${page}`;
        calls.push({ label });
        return answerOf(label, undefined);
      },
      closeSession() {
        calls.push({ label: 'close' });
        return closeFails ? Promise.reject(new Error('No document is open')) : Promise.resolve();
      },
    },
    createUrl() {
      const url = `blob:page-${created.length + 1}`;
      created.push(url);
      return url;
    },
    revokeUrl(url: string) {
      revoked.push(url);
    },
  };

  return {
    deps,
    calls,
    created,
    revoked,
    labels: () => calls.map((c) => c.label),
    /** Labels of the calls made since the last time this was asked. */
    since: (() => {
      let seen = 0;
      return () => {
        const fresh = calls.slice(seen).map((c) => c.label);
        seen = calls.length;
        return fresh;
      };
    })(),
    inFlight: () => inFlight.map((r) => r.label),
    /** Settles the oldest held answer. */
    succeed() {
      const held = inFlight.shift()!;
      held.answer.resolve(held.value);
    },
    fail(message: string) {
      inFlight.shift()!.answer.reject(new Error(message));
    },
    failClose() {
      closeFails = true;
    },
  };
}
