// The set-up every end-to-end suite shares, made before its tests and undone after them in the reverse
// order: the demo server (and others beside it), a relay in front of it on the port the program was built
// for, the stand-in browser, the accessibility bus, a window manager, WebKitWebDriver and the program
// under it, signed in or at its sign-in card. All of it runs in the private session run.sh made, with its
// own keyring and settings.
//
//   const suite = e2eSuite({ server: ['--window', '8'], at: 'library' });
//   suite.test('…', async () => { await suite.screen.openCard('…'); });
//
// The fields (server, servers, relay, bus, windowManager, driver, screen, attached) hold what runs now: a
// suite that starts the program again (startProgram, startScreen, attach), points the relay elsewhere or
// starts a window manager later puts the new one there, and the end stops whatever is there then.
import { after, before, test as nodeTest } from 'node:test';
import { accessibleEnv, startAccessibilityBus } from './accessibility-bus.mjs';
import { startAttached } from './attached.mjs';
import { useFakeBrowser } from './desktop.mjs';
import { startDevServer } from './devserver.mjs';
import { serverPort } from './program.mjs';
import { startRelay } from './proxy.mjs';
import { Screen, screenshotOnFailure } from './screen.mjs';
import { freePort, startDriver } from './webdriver.mjs';
import { startWindowManager } from './window-manager.mjs';

const signInLabel = 'ورود در مرورگر';

/**
 * Options, each with what a suite gets without it:
 * - server: the demo server's flags ([]), or false for no server; serverOptions: its { port, data }
 *   (the program's port, a fresh directory), or a function that gives them.
 * - servers(main): more servers, by name, started after the main one (none).
 * - relay: true for a TCP relay on the program's port in front of the server, which then listens on a free
 *   port; or a function of the server's port that starts another relay there (with close()) (none).
 * - browser: the stand-in browser's { log, hold, configHome } (useFakeBrowser), or false for none ({}).
 * - accessibilityBus: the session's accessibility bus, with the program let onto it; accessible: the
 *   program let onto a bus the suite starts itself (false).
 * - windowManager: a window manager on the suite's display (false).
 * - program: 'screen' for the program under the driver, 'driver' for the driver alone, false for neither
 *   ('screen'). env (added to the driver's environment, which the program inherits), prefix (a command the
 *   driver runs under), binary, args and window ({ width, height }, or null for the program's own) shape it.
 * - at: 'library' signs in through the stand-in browser, 'sign-in' waits for the sign-in card (neither).
 * - beforeProgram(suite): runs once everything but the driver and the program is there; ready(suite): at
 *   the end of the set-up. suite.defer(undo) hands the end something to undo after the program and before
 *   the rest (last deferred, first undone).
 */
export function e2eSuite(options = {}) {
  const {
    server = [], serverOptions = {}, servers, relay = false, browser = {}, accessibilityBus = false,
    accessible = accessibilityBus, windowManager = false, program = 'screen', at, beforeProgram, ready,
  } = options;
  const ends = [];
  const suite = {
    server: undefined, servers: {}, relay: undefined, driver: undefined, screen: undefined, attached: undefined,
    bus: undefined, windowManager: undefined,
    defer: (undo) => ends.push(undo),
  };
  suite.test = screenshotOnFailure(nodeTest, () => suite.screen);

  const programOptions = (overrides = {}) => {
    const env = { ...(accessible ? accessibleEnv() : process.env), ...options.env, ...overrides.env };
    return { ...options, ...overrides, env };
  };

  /** The driver started again (with `overrides` of the suite's env, prefix), no program under it yet. */
  suite.startDriver = async (overrides) => {
    await suite.stopProgram();
    const { env, prefix } = programOptions(overrides);
    suite.driver = await startDriver({ env, prefix });
    return suite.driver;
  };

  /** A program under the running driver, after the one before has ended. */
  suite.startScreen = async (overrides) => {
    await suite.screen?.close();
    suite.screen = null;
    const { args = [], binary, window } = programOptions(overrides);
    suite.screen = await Screen.start(suite.driver, args, { binary, window });
    return suite.screen;
  };

  /** The driver and the program under it started again, with `overrides` of the suite's program options. */
  suite.startProgram = async (overrides) => {
    await suite.startDriver(overrides);
    return suite.startScreen(overrides);
  };

  /** The program started by the suite itself, with a session attached (attached.mjs), kept for the end. */
  suite.attach = async (attachOptions = {}) => {
    suite.attached = await startAttached({ env: programOptions().env, ...attachOptions });
    return suite.attached;
  };

  /** Ends an attached program, and the program under the driver and the driver. */
  suite.stopProgram = async () => {
    await suite.attached?.stop();
    suite.attached = null;
    await suite.screen?.close().catch(() => {});
    suite.screen = null;
    await suite.driver?.stop();
    suite.driver = null;
  };

  before(async () => {
    if (server !== false) {
      const { port = relay ? await freePort() : serverPort, data } =
        (typeof serverOptions === 'function' ? await serverOptions() : serverOptions);
      suite.server = await startDevServer(server, { port, data });
      Object.assign(suite.servers, await servers?.(suite.server));
    }
    if (relay) {
      const target = Number(new URL(suite.server.url).port);
      suite.relay = await (relay === true ? startRelay(serverPort, target) : relay(target));
    }
    if (browser) useFakeBrowser(browser === true ? {} : browser);
    if (accessibilityBus) suite.bus = await startAccessibilityBus();
    if (windowManager) suite.windowManager = await startWindowManager();
    await beforeProgram?.(suite);
    if (program === 'screen') await suite.startProgram();
    else if (program === 'driver') await suite.startDriver();
    if (at === 'library') await suite.screen.signInWithBrowser();
    else if (at === 'sign-in') await suite.screen.waitForText(signInLabel, { what: 'the sign-in screen' });
    await ready?.(suite);
  });

  after(async () => {
    await suite.stopProgram();
    for (const undo of ends.reverse()) await undo();
    await suite.windowManager?.stop();
    await suite.bus?.stop();
    await suite.relay?.close();
    for (const started of Object.values(suite.servers).reverse()) await started.stop();
    await suite.server?.stop();
  });

  return suite;
}
