// The setup that suites of a signed-in reader share: for the whole suite, a
// demo server started with `args` (and `serverOptions`, or what that
// function gives), the program driven
// through WebDriver with its browser faked, and a sign-in through that
// browser. `beforeProgram(server)` runs once the server is up, before the
// program starts, and may return what to undo before the server stops (a
// relay in front of it, say). `ready(suite)` runs once the reader is signed
// in, to hand the suite's fields on. The suite's `test` keeps a screenshot of
// each failure.
import { after, before, test as nodeTest } from 'node:test';
import { useFakeBrowser } from './desktop.mjs';
import { startDevServer } from './devserver.mjs';
import { Screen, screenshotOnFailure } from './screen.mjs';
import { startDriver } from './webdriver.mjs';

export function signedInSuite(args = [], { serverOptions, beforeProgram, ready } = {}) {
  const suite = { server: undefined, driver: undefined, screen: undefined };
  suite.test = screenshotOnFailure(nodeTest, () => suite.screen);
  let undo;
  before(async () => {
    suite.server = await startDevServer(args, typeof serverOptions === 'function' ? await serverOptions() : serverOptions);
    undo = await beforeProgram?.(suite.server);
    useFakeBrowser();
    suite.driver = await startDriver();
    suite.screen = await Screen.start(suite.driver);
    await suite.screen.signInWithBrowser();
    ready?.(suite);
  });
  after(async () => {
    await suite.screen?.close().catch(() => {});
    await suite.driver?.stop();
    await undo?.();
    await suite.server?.stop();
  });
  return suite;
}
