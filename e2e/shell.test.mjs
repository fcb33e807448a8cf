// The whole program under Xvfb, driven through WebKitWebDriver: the embedded
// page, its security policy, the command surface and the hand-over of a
// second launch.
import assert from 'node:assert/strict';
import http from 'node:http';
import { lonelyCopy, instancesOf, programPath, run, serverPort } from './lib/program.mjs';
import { e2eSuite } from './lib/suite.mjs';
import { waitFor } from './lib/webdriver.mjs';

let session;
const binary = lonelyCopy(programPath);

const { test } = e2eSuite({
  server: false, browser: false, binary, window: null,
  ready: async ({ screen }) => {
    session = screen.session;
    await waitFor(() => session.execute('return document.readyState === "complete" && document.getElementById("root")?.childElementCount > 0'), {
      what: 'the page to render',
    });
    // Record every event the core sends from now on.
    await screen.recordEvents();
  },
});

test('the page comes from inside the executable, in Persian and right to left', async () => {
  const page = await session.execute(`return {
    href: location.href, dir: document.documentElement.dir, lang: document.documentElement.lang,
    title: document.title, scripts: [...document.scripts].map((s) => s.src),
    styles: [...document.styleSheets].map((s) => s.href) }`);
  assert.equal(page.href, 'app://localhost/index.html');
  assert.equal(page.dir, 'rtl');
  assert.equal(page.lang, 'fa');
  assert.equal(page.title, 'Inkwarden');
  assert.match(page.scripts[0], /^app:\/\/localhost\/assets\/index-[\w-]+\.js$/);
  assert.match(page.styles[0], /^app:\/\/localhost\/assets\/index-[\w-]+\.css$/);
});

test('the page carries its security policy and unknown paths are not found', async () => {
  const result = await session.executeAsync(`const done = arguments[0];
    Promise.all([fetch('/index.html'), fetch('/assets/missing.js'), fetch('/index.htm')])
      .then((rs) => done(rs.map((r) => ({ status: r.status, policy: r.headers.get('content-security-policy'), type: r.headers.get('content-type') }))),
            (e) => done(String(e)));`);
  assert.equal(result[0].status, 200);
  assert.equal(result[0].type, 'text/html; charset=utf-8');
  assert.equal(result[0].policy,
    "default-src 'self'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: ipc://localhost; object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
  assert.equal(result[1].status, 404);
  assert.equal(result[2].status, 404);
});

test('a remote image is refused by the policy and a data: image is shown', async () => {
  let remoteRequests = 0;
  const server = http.createServer((_, response) => {
    remoteRequests += 1;
    response.writeHead(200, { 'Content-Type': 'image/gif' });
    response.end(Buffer.from('R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64'));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const outcome = await session.executeAsync(`const done = arguments[arguments.length - 1];
      const load = (src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve({ loaded: true, width: img.naturalWidth });
        img.onerror = () => resolve({ loaded: false, width: 0 });
        img.src = src;
        document.body.appendChild(img);
      });
      Promise.all([load(arguments[0]),
                   load('data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==')])
        .then(([remote, data]) => done({ remote, data }));`, [`http://127.0.0.1:${server.address().port}/x.gif`]);
    assert.deepEqual(outcome.remote, { loaded: false, width: 0 });
    assert.deepEqual(outcome.data, { loaded: true, width: 1 });
    assert.equal(remoteRequests, 0);
  } finally {
    server.close();
  }
});

test('get_server answers the address the program was built with', async () => {
  assert.deepEqual(await session.callCommand('get_server'), { ok: true, value: `http://127.0.0.1:${serverPort}` });
});

test('unknown commands and ill-typed arguments are refused with a message naming them', async () => {
  const unknown = await session.callCommand('Get_Server');
  assert.equal(unknown.ok, false);
  assert.match(unknown.error, /Get_Server/);
  const illTyped = await session.callCommand('seek', { page: 1.5 });
  assert.equal(illTyped.ok, false);
  assert.match(illTyped.error, /seek/);
  assert.match(illTyped.error, /page/);
});

test('page bytes travel through the ipc scheme and failures arrive as a bare JSON string', async () => {
  const result = await session.executeAsync(`const done = arguments[0];
    fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                        body: JSON.stringify({ page: 1, focus: true, scale: 1 }) })
      .then(async (r) => done({ status: r.status, type: r.headers.get('content-type'), body: await r.text() }),
            (e) => done({ error: String(e) }));`);
  assert.equal(result.status, 400);
  assert.equal(result.type, 'application/json');
  assert.equal(typeof JSON.parse(result.body), 'string');
});

test('navigation away from the application and new windows are refused', async () => {
  const opened = await session.execute(`const w = window.open('https://example.org/'); return w === null;`);
  assert.equal(opened, true);
  await session.execute(`location.href = 'https://example.org/';`);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await session.execute('return location.href'), 'app://localhost/index.html');
});

test('a second launch with a link hands it to the running instance, which stays the only one', async () => {
  const id = '0F0E0D0C-0B0A-4908-8706-050403020100';
  const second = await run(binary, [`inkwarden://open?pdf=${id}`]);
  assert.equal(second.code, 0);
  const events = await waitFor(() => session.execute(
    `return window.__events.some((e) => e.event === 'open-pdf') && window.__events`), { what: 'the open-pdf event' });
  assert.deepEqual(events.filter((e) => e.event === 'open-pdf'), [{ event: 'open-pdf', payload: id.toLowerCase() }]);
  assert.equal(instancesOf(binary).length, 1);
});

test('a second launch with other arguments changes nothing and the instance keeps working', async () => {
  const before = await session.execute('return window.__events.length');
  for (const args of [['--bogus', 'x y'], ['inkwarden://open?pdf=0F0E0D0C-0B0A-4908-8706-050403020100', 'extra'], []]) {
    const launch = await run(binary, args);
    assert.equal(launch.code, 0);
  }
  assert.equal(await session.execute('return window.__events.length'), before);
  assert.deepEqual(await session.callCommand('get_server'), { ok: true, value: `http://127.0.0.1:${serverPort}` });
  assert.equal(instancesOf(binary).length, 1);
});

test('--help and --version answer at the terminal without a display, and start no instance', async () => {
  const noDisplay = { ...process.env };
  delete noDisplay.DISPLAY;
  delete noDisplay.WAYLAND_DISPLAY;
  const cases = [
    ['--version', /^inkwarden \d+\.\d+\.\d+\+[0-9a-f]{8}\n$/],
    ['--help', new RegExp(`^Usage: inkwarden \\[LINK\\]\\n[\\s\\S]*--version[\\s\\S]*http://127\\.0\\.0\\.1:${serverPort}\\n`)],
    ['-h', /^Usage: inkwarden \[LINK\]\n/],
  ];
  for (const [argument, expected] of cases) {
    const answer = await run(binary, [argument], { env: noDisplay });
    assert.deepEqual({ code: answer.code, stderr: answer.stderr }, { code: 0, stderr: '' }, argument);
    assert.match(answer.stdout, expected, argument);
  }
  assert.equal(instancesOf(binary).length, 1, 'the running instance stays the only one');
});
