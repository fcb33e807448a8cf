// The web view's engine: the web process runs in namespaces of its own where
// the system allows them, and one that dies is replaced by a fresh interface.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startAttached } from './lib/attached.mjs';
import { namespacesOf, webProcessesOf } from './lib/processes.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let program;

// The program is the test's own child, whose processes it looks into.
const suite = e2eSuite({ browser: false, program: false });
const { test } = suite;

const session = () => program.session;

// Whether bubblewrap can make the namespaces of the sandbox on this machine.
function namespacesAvailable(extra = []) {
  try {
    execFileSync('bwrap', [...extra, '--unshare-all', '--ro-bind', '/', '/', 'true'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

test('where namespaces cannot be made the program starts without the sandbox and says so', async (t) => {
  // bubblewrap's own --disable-userns stands in for a system that forbids them.
  // First of the suite: the one instance of the session must be this one.
  try {
    execFileSync('bwrap', ['--unshare-user', '--disable-userns', '--dev-bind', '/', '/', 'true'], { stdio: 'ignore' });
  } catch {
    t.skip('this machine cannot make even the namespace that stands in');
    return;
  }
  const confined = await startAttached({
    wrapper: ['bwrap', '--unshare-user', '--disable-userns', '--die-with-parent', '--dev-bind', '/', '/'],
  });
  try {
    assert.match(confined.stderr(), /without its sandbox/);
    assert.equal(await confined.session.execute('return location.href'), 'app://localhost/index.html');
  } finally {
    await confined.stop();
  }
});

test('the web process runs in namespaces of its own', async () => {
  program = await suite.attach();
  const web = await waitFor(() => webProcessesOf(program.child.pid)[0], { what: 'the web process' });
  if (!namespacesAvailable()) {
    // A machine without them: the program runs and says the sandbox is off.
    assert.match(program.stderr(), /without its sandbox/);
    return;
  }
  const own = namespacesOf(program.child.pid);
  const its = namespacesOf(web);
  // WebKit keeps the IPC namespace (X11 shared memory), and bubblewrap needs
  // no user namespace of its own when the program runs as root.
  for (const kind of ['pid', 'net', 'mnt', 'uts']) assert.notEqual(its[kind], own[kind], `${kind} namespace`);
  if (process.getuid() !== 0) assert.notEqual(its.user, own.user, 'user namespace');
  assert.doesNotMatch(program.stderr(), /without its sandbox/);
});

test('a web process that dies is replaced by a fresh interface and the open document is closed', async () => {
  const login = await session().callCommand('login', { email: 'demo@inkwarden.test', password: 'inkwarden-demo' });
  assert.equal(login.ok, true, JSON.stringify(login));
  const library = await session().callCommand('library', { page: 1 });
  const document = library.value.items.find((item) => item.delivery === 'PAGES' && item.availability === 'AVAILABLE');
  assert.equal((await session().callCommand('open_pdf', { pdfId: document.id })).ok, true);
  await session().execute('window.__before = true;');

  const [web] = webProcessesOf(program.child.pid);
  process.kill(web, 'SIGKILL');

  // The driver's session went with the web process; a new one finds the
  // interface loaded afresh.
  await waitFor(() => webProcessesOf(program.child.pid).some((pid) => pid !== web), { what: 'a new web process' });
  await session().delete();
  const fresh = await program.attach();
  assert.deepEqual(await fresh.execute(`return { before: window.__before ?? null, href: location.href }`),
    { before: null, href: 'app://localhost/index.html' });
  const page = await waitFor(async () => {
    const answer = await fresh.executeAsync(`const done = arguments[0];
      fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ page: 1, focus: true, scale: 1 }) })
        .then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ error: String(e) }));`);
    return answer.status && answer;
  }, { what: 'a page call after the reload' });
  assert.deepEqual(page, { status: 400, body: '"No document is open"' });
  assert.equal(program.child.exitCode, null);
});

