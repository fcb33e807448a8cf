import type { Bridge } from '../bridge/types';
import type { AppAction } from './appState';

const orNull = <T>(call: Promise<T | null>): Promise<T | null> => call.catch(() => null);

/** The calls run one after another; a failing getServer leaves the start-up screen up. */
export async function runStartup(bridge: Bridge, dispatch: (action: AppAction) => void): Promise<void> {
  const link = await orNull(bridge.takePendingLink());
  if (link) dispatch({ type: 'open-request', pdfId: link });

  const pendingUser = await orNull(bridge.takePendingAuth());
  if (pendingUser) {
    dispatch({ type: 'startup-finished', screen: 'library', user: pendingUser });
    return;
  }

  let server: string | null;
  try {
    server = await bridge.getServer();
  } catch {
    return;
  }
  if (!server) {
    dispatch({ type: 'startup-finished', screen: 'no-server', user: null });
    return;
  }

  const user = await orNull(bridge.me());
  dispatch({ type: 'startup-finished', screen: user ? 'library' : 'login', user });
}
