// What a command costs through the whole path, page to core and back, in the
// real program: get_server (no keyring, no lock) against commands that read
// the sign-in token from the keyring first (get_page and seek with no
// document open, so the server is not asked). Each figure is a batch of calls awaited one after another in the page,
// timed there. Run inside a private session with a keyring:
//   INKWARDEN_BUILD_DIR=$PWD/build/test INKWARDEN_E2E_PORT=PORT \
//     dbus-run-session -- xvfb-run -a bash e2e/lib/in-session.sh e2e/bench/command_cost.bench.mjs
import { after, before, test } from 'node:test';
import { startDevServer } from '../lib/devserver.mjs';
import { programPath } from '../lib/program.mjs';
import { Session, startDriver } from '../lib/webdriver.mjs';

const batch = Number(process.env.INKWARDEN_BENCH_BATCH || 200);
let driver;
let session;
let server;

before(async () => {
  server = await startDevServer();
  driver = await startDriver();
  session = await Session.create(driver.url, { binary: programPath, args: ['--automation'] });
});

after(async () => {
  await session?.delete();
  driver?.stop();
  server?.stop();
});

// Milliseconds per call: `count` calls of `command`, each awaited before the next.
async function perCall(command, args, count) {
  return session.executeAsync(
    `const [command, args, count, done] = arguments;
     const call = () => window.webkit.messageHandlers.inkwarden.postMessage({ command, args });
     (async () => {
       for (let i = 0; i < 5; ++i) await call().catch(() => {});
       const start = performance.now();
       for (let i = 0; i < count; ++i) await call().catch(() => {});
       done((performance.now() - start) / count);
     })();`,
    [command, args, count],
  );
}

test('token-reading commands against get_server', async () => {
  const signedIn = await session.callCommand('login', { email: 'demo@inkwarden.test', password: 'inkwarden-demo' });
  if (!signedIn.ok) throw new Error(`sign-in failed: ${signedIn.error}`);
  const rows = [];
  for (let round = 0; round < 3; ++round) {
    const server = await perCall('get_server', {}, batch);
    const page = await perCall('get_page', { page: 1, focus: true, scale: 1 }, batch);
    const seek = await perCall('seek', { page: 1 }, batch);
    rows.push({ server, page, seek });
  }
  const median = (key) => rows.map((r) => r[key]).sort((a, b) => a - b)[1];
  const server = median('server');
  console.log(`per call, median of 3 batches of ${batch}:`);
  console.log(`  get_server                        ${server.toFixed(3)} ms`);
  console.log(`  get_page, no document open        ${median('page').toFixed(3)} ms (+${(median('page') - server).toFixed(3)})`);
  console.log(`  seek, no document open            ${median('seek').toFixed(3)} ms (+${(median('seek') - server).toFixed(3)})`);
});
