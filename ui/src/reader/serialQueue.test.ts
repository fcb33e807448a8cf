import { deferred } from '../test/deferred';
import { createSerialQueue } from './serialQueue';

describe('the serial queue', () => {
  it('runs each task after the one before has finished, and a later start aborts the one before', async () => {
    const queue = createSerialQueue();
    const log: string[] = [];
    const first = deferred();
    const signals: AbortSignal[] = [];
    const task = (name: string, wait?: Promise<void>) => async (signal: AbortSignal) => {
      signals.push(signal);
      log.push(`${name} starts`);
      await wait;
      log.push(`${name} ends${signal.aborted ? ' aborted' : ''}`);
    };
    void queue.start(task('a', first.promise));
    const second = queue.start(task('b'));
    await Promise.resolve();
    expect(log).toEqual(['a starts']);
    first.resolve();
    await second;
    expect(log).toEqual(['a starts', 'a ends aborted', 'b starts', 'b ends']);
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
  });

  it('goes on after a task that fails, and closes after everything queued, aborting the last task', async () => {
    const queue = createSerialQueue();
    const log: string[] = [];
    let last: AbortSignal | null = null;
    void queue.start(() => Promise.reject(new Error('refused')));
    void queue.start(async (signal) => {
      last = signal;
      log.push('ran');
    });
    await queue.close(async () => {
      log.push('closed');
    });
    expect(log).toEqual(['ran', 'closed']);
    expect(last!.aborted).toBe(true);
  });
});
