// Sums, not only sizes: a relay in front of the demo server (a window of 8)
// pads every page answer (lib/padding-relay.mjs), as a relay that appends to
// every answer would. For each padding the program starts afresh, opens a
// document of 400 pages and jumps to page 30, and the neighbours the reader
// fetches around it are padded too. Each page shows when the padded answer is
// within the largest page the core reads, and is refused with the core's
// words past it; the whole program (every process) stays within the budget of
// lib/memory.mjs whatever the padding.
//
// INKWARDEN_PADDINGS_MIB sets the paddings, in MiB, comma-separated (default 8,48,64,256).
import assert from 'node:assert/strict';
import { startAttached } from './lib/attached.mjs';
import { memoryBound, memoryOf, mib, pageAnswerCap } from './lib/memory.mjs';
import { startPaddingRelay } from './lib/padding-relay.mjs';
import { serverPort } from './lib/program.mjs';
import { Screen } from './lib/screen.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

const MiB = 1024 * 1024;
const paddings = (process.env.INKWARDEN_PADDINGS_MIB || '8,48,64,256').split(',').map((n) => Number(n) * MiB);
const document = 'The Long Archive · بایگانی بلند';
const jumpTo = 30;
const tooLarge = 'The server sent a page larger than any page can be';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let relay;

// Each test starts the program itself, to measure its processes.
const { test } = e2eSuite({
  server: ['--window', '8'], relay: (target) => startPaddingRelay({ port: serverPort, target }), program: false,
  ready: (started) => ({ relay } = started),
});

// The page shown or the error line, once either is on the screen.
const outcome = (screen, page) => waitFor(async () => {
  const shown = await screen.page();
  if (shown?.alt === `صفحه ${page}`) return { shown: true };
  const alerts = await screen.alerts();
  return alerts.length > 0 && { shown: false, alert: alerts[0] };
}, { what: `page ${page} or an error line`, timeout: 120000 });

// Until no request has waited for its answer for a while: the reader has fetched what it will around the page.
const settled = () => waitFor(() => relay.quietFor() >= 3000, { what: 'the reader to stop fetching', timeout: 300000, interval: 250 });

for (const padding of paddings) {
  test(`every page answer padded with ${mib(padding)}: each page shows or is refused, and memory stays within ${mib(memoryBound)}`, async () => {
    relay.padding = padding;
    relay.pages = 0;
    const program = await startAttached();
    try {
      const screen = new Screen(program.session);
      // Signed in once for the whole suite: a later start shows the library at once.
      const signedIn = await waitFor(async () => {
        const text = await screen.text();
        return (text.includes('کتابخانه من') && 'library') || (text.includes('ورود در مرورگر') && 'login');
      }, { what: 'the library or the sign-in screen' });
      if (signedIn === 'login') await screen.signInWithBrowser();
      await screen.openCard(document);
      const first = await outcome(screen, 1);
      await screen.goToPage(jumpTo);
      await waitFor(async () => (await screen.pageCounter())?.startsWith(`${jumpTo} `), { what: `the counter at page ${jumpTo}` });
      const jumped = await outcome(screen, jumpTo);
      await settled();
      const memory = memoryOf(program.child.pid);
      const largest = [...memory.each].sort((a, b) => b.rss - a.rss).slice(0, 4).map((p) => `${p.name} ${mib(p.rss)} (peak ${mib(p.peak)})`);
      console.log(`# padding ${mib(padding)}: page 1 ${first.shown ? 'shown' : `refused: ${first.alert}`}; page ${jumpTo} ${jumped.shown ? 'shown' : `refused: ${jumped.alert}`}; ${relay.pages} page answers padded`);
      console.log(`# padding ${mib(padding)}: resident ${mib(memory.rss)} (sum of peaks ${mib(memory.peak)}) over ${memory.each.length} processes: ${largest.join(', ')}`);

      // The demo server's pages are far below the cap: the padding alone decides.
      const refused = padding >= pageAnswerCap;
      for (const [page, seen] of [[1, first], [jumpTo, jumped]]) {
        if (refused) {
          assert.equal(seen.shown, false, `page ${page} shown although its answer passes the cap`);
          assert.ok(seen.alert.includes(tooLarge), `page ${page}: ${seen.alert}`);
        } else {
          assert.equal(seen.shown, true, `page ${page} refused: ${seen.alert}`);
        }
      }
      assert.ok(memory.rss <= memoryBound, `resident ${mib(memory.rss)} past ${mib(memoryBound)}`);
    } finally {
      await program.stop();
      await sleep(500);
    }
  });
}
