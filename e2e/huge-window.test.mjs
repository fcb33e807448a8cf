// A server that answers an open with the largest window an unsigned 32-bit
// value can carry: the reader plans its neighbours by the document and holds
// a bounded few, so the window keeps answering right after Open, and every
// page it asks for is served.
import assert from 'node:assert/strict';
import { e2eSuite } from './lib/suite.mjs';

const hugeWindow = 4294967295;
let server;
let screen;
const { test } = e2eSuite({ server: ['--window', String(hugeWindow)], at: 'library', ready: (started) => ({ server, screen } = started) });

const readingRequests = () => server.requests.filter((r) => /^\/api\/pdf\/.*\/(pages\/\d+|seek)$/.test(r.path));

test('the long document opens, turns and jumps under a window of 2³² − 1 pages', async () => {
  const opened = Date.now();
  await screen.openCard('The Long Archive · بایگانی بلند');
  // The page thread answers at once: a loop over the window would hold it for many seconds.
  assert.equal(await screen.execute('return 1 + 1'), 2);
  await screen.waitForPage('صفحه 1', { timeout: 15000 });
  console.log(`# first page painted ${Date.now() - opened} ms after Open`);

  await screen.press('بعدی');
  await screen.press('بعدی');
  await screen.waitForPage('صفحه 3', { timeout: 15000 });
  await screen.goToPage(400);
  await screen.waitForPage('صفحه 400', { timeout: 15000 });

  assert.deepEqual(server.readingRefusals(), []);
  // Only the few pages held around each page shown are asked for: up to 8 on each side of 1 to 3, then
  // of 400, never the thousands a window of this size would allow.
  const pages = readingRequests().filter((r) => r.path.includes('/pages/')).map((r) => Number(r.path.split('/').pop()));
  assert.deepEqual(pages.filter((p) => !(p <= 11 || p >= 392)), [], `pages asked for: ${pages.join(', ')}`);
  assert.equal(new Set(pages).size, pages.length, `a page asked for twice: ${pages.join(', ')}`);
});
