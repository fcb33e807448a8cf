// Closing the window, or restarting, while a page fetch hangs on the server
// and other work waits behind it: the process ends at once and cleanly. Run
// in CI against the address-sanitizer build of the program as well.
import assert from 'node:assert/strict';
import { sanitizerReports, startAttached } from './lib/attached.mjs';
import { instancesOf, programPath, run } from './lib/program.mjs';
import { stopPid } from './lib/stop.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

// The demo server holds every request for this page until it stops.
const stalledPage = 2;
// Far below the 60 seconds a stalled request could last: passing this bound
// means the request did not keep the process alive. The measured time is
// printed; the one-second goal is judged from it, not asserted here.
const exitBound = 5000;

// Each test starts the program itself, to see it end.
const { test } = e2eSuite({ server: ['--stall-page', String(stalledPage)], browser: false, program: false });

// Signs in, opens a document of several pages and asks for the stalled page
// without waiting for it: the fetch holds the state lock from then on.
async function fetchHangingPage(session) {
  const login = await session.callCommand('login', { email: 'demo@inkwarden.test', password: 'inkwarden-demo' });
  assert.equal(login.ok, true, JSON.stringify(login));
  const library = await session.callCommand('library', { page: 1 });
  assert.equal(library.ok, true, JSON.stringify(library));
  const document = library.value.items.find((item) => item.delivery === 'PAGES' && item.availability === 'AVAILABLE');
  assert.ok(document, 'a readable document in the demo library');
  const opened = await session.callCommand('open_pdf', { pdfId: document.id });
  assert.equal(opened.ok, true, JSON.stringify(opened));
  assert.ok(opened.value.pageCount > stalledPage);

  await session.execute(`window.__hanging = 'pending';
    fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ page: arguments[0], focus: true, scale: 1 }) })
      .then((r) => { window.__hanging = 'answered ' + r.status; }, () => { window.__hanging = 'failed'; });`, [stalledPage]);
  // The fetch reaches the server and stays there.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(await session.execute('return window.__hanging'), 'pending');
  return document.id;
}

// Commands that wait for the state lock behind the hanging fetch: closing
// the document from the page, and a link handed over by a second launch.
async function queueBehindTheLock(session, binary, documentId) {
  await session.execute(`window.webkit.messageHandlers.inkwarden.postMessage({ command: 'close_session', args: {} });`);
  const second = await run(binary, [`inkwarden://open?pdf=${documentId}`]);
  assert.equal(second.code, 0);
}

function assertCleanEnd(program, end, started) {
  const elapsed = end.at - started;
  console.log(`# exited ${elapsed} ms after the request to close`);
  assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null }, program.stderr());
  assert.ok(elapsed < exitBound, `the process took ${elapsed} ms to end`);
  assert.deepEqual(sanitizerReports(program.stderr()), []);
}

test('closing the window while a page fetch hangs ends the process at once', async () => {
  const program = await startAttached();
  try {
    const documentId = await fetchHangingPage(program.session);
    await queueBehindTheLock(program.session, programPath, documentId);
    const started = Date.now();
    program.session.send('DELETE', '/window').catch(() => {});
    const end = await Promise.race([program.exited, new Promise((resolve) => setTimeout(resolve, 30000, null))]);
    assert.ok(end, 'the process was still running 30 s after its window closed');
    assertCleanEnd(program, end, started);
  } finally {
    await program.stop();
  }
});

test('restarting while a page fetch hangs ends this process at once and starts the next', async () => {
  const program = await startAttached();
  const pid = program.child.pid;
  let next;
  try {
    const documentId = await fetchHangingPage(program.session);
    await queueBehindTheLock(program.session, programPath, documentId);
    const started = Date.now();
    await program.session.execute(`window.webkit.messageHandlers.inkwarden.postMessage({ command: 'restart_app', args: {} });`)
      .catch(() => {});
    const end = await Promise.race([program.exited, new Promise((resolve) => setTimeout(resolve, 30000, null))]);
    assert.ok(end, 'the process was still running 30 s after restart_app');
    assertCleanEnd(program, end, started);
    next = await waitFor(() => instancesOf(programPath).find((other) => Number(other) !== pid),
      { what: 'the restarted program', timeout: 20000 });
  } finally {
    await program.stop();
    if (next) await stopPid(Number(next));
  }
});
