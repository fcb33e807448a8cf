// Runs every benchmark of the program against its references in one private
// desktop session and prints one table. Started by scripts/bench.sh.
import { execFile, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { installFakeBrowser } from '../../e2e/lib/desktop.mjs';
import { startDevServer } from '../../e2e/lib/devserver.mjs';
import { descendants } from '../../e2e/lib/processes.mjs';
import { instancesOf } from '../../e2e/lib/program.mjs';
import { Screen } from '../../e2e/lib/screen.mjs';
import { tempDir } from '../../e2e/lib/temp-dir.mjs';
import { startDriver, waitFor } from '../../e2e/lib/webdriver.mjs';
import { coreHeap } from './heap.mjs';
import { writeLongPdf } from './long-pdf.mjs';
import { startProxy } from './proxy.mjs';
import { mappingsOf } from './smaps.mjs';
import { formatTable, linearSlope, median, percentile, spread } from './stats.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = process.env.INKWARDEN_BUILD_DIR;
const port = Number(process.env.INKWARDEN_BENCH_PORT);
const batches = Number(process.env.INKWARDEN_BENCH_BATCHES || 5);
const documentPages = 1000;
const readPages = Math.min(documentPages, Number(process.env.INKWARDEN_BENCH_READ_PAGES || documentPages));
const program = path.join(buildDir, 'bin', 'inkwarden');
const bin = (name) => path.join(buildDir, 'bin', name);
const caDir = path.join(buildDir, 'test-ca');
const base = `https://127.0.0.1:${port}`;
const log = (line) => process.stderr.write(`${line}\n`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const measureSource = fs.readFileSync(path.join(here, '..', 'page', 'measure.js'), 'utf8');
// Parts of the run (all by default): start, footprint, turns, latency, server, memory, library, heap.
const parts = new Set((process.env.INKWARDEN_BENCH_PARTS || 'start,footprint,turns,latency,server,memory,library,heap').split(','));
// Documents on the one library page of the library part.
const bigLibrary = 10000;
// Links the proxy simulates for the reading figures: a round trip in ms, and
// after an @ a rate in kbit/s that every connection shares (none: loopback's).
const links = (process.env.INKWARDEN_BENCH_LINKS || '0,50,150,150@20000,150@8000').split(',').map((link) => {
  const [rtt, rate = '0'] = link.split('@');
  return { rtt: Number(rtt), rate: Number(rate) };
});

// ---- the demo server over TLS, behind a counting proxy that can add latency ----

// The server's library: one long document, read from end to end. Its log
// of answered requests gives the seeks and page requests of each reading.
const docs = tempDir('inkwarden-bench-docs-');
writeLongPdf(path.join(docs, 'Long Archive.pdf'), documentPages);
function startServer(extra = []) {
  return startDevServer(['--docs', docs, '--tls-cert', path.join(caDir, 'localhost.crt'),
    '--tls-key', path.join(caDir, 'localhost.key'), ...extra], { port: port + 1 });
}

// Seeks and page requests the server answered since request number `from`.
function readingRequests(server, from) {
  const reading = server.requests.slice(from).filter((r) => /^\/api\/pdf\/[^/]+\/(seek|pages\/)/.test(r.path));
  return {
    seeks: reading.filter((r) => r.path.endsWith('/seek')).length,
    pages: reading.filter((r) => r.path.includes('/pages/')).length,
    refused: reading.filter((r) => r.status >= 400).length,
  };
}

// ---- the reference device: the same pages through the server's own API ----

async function api(method, route, { token, body } = {}) {
  const response = await fetch(base + route, {
    method,
    headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  const type = response.headers.get('content-type') || '';
  return type.includes('json') ? response.json() : Buffer.from(await response.arrayBuffer());
}

async function referenceDevice() {
  const { token } = await api('POST', '/api/auth/login', { body: { email: 'demo@inkwarden.test', password: 'inkwarden-demo' } });
  const { publicKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
  const device = await api('POST', '/api/devices/register', {
    token, body: { name: 'benchmark', platform: 'linux', publicKey: publicKey.export({ type: 'spki', format: 'pem' }) },
  });
  const library = await api('GET', '/api/library?page=1', { token });
  const long = library.items.find((item) => /Long Archive/.test(item.title));
  const open = () => api('POST', `/api/pdf/${long.id}/open`, { token, body: { deviceId: device.id } });
  let session = await open();
  const seek = (n) => api('POST', `/api/pdf/${long.id}/seek`, { token, body: { deviceId: device.id, sessionId: session.sessionId, page: n } });
  const fetchPage = (n, scale) => api('GET', `/api/pdf/${long.id}/pages/${n}?deviceId=${device.id}&sessionId=${session.sessionId}` +
    `&scale=${scale}&focus=true`, { token });
  // Pages are taken anywhere in the document: move the server's window first.
  const page = async (n, scale) => {
    await seek(n);
    return fetchPage(n, scale);
  };
  return {
    token, deviceId: device.id, documentId: long.id, window: session.window, pageCount: session.pageCount, page,
    get sessionId() { return session.sessionId; },
    async reopen() { session = await open(); },
  };
}

function curlLoop(reference, scale, first, count) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-curl'), [base, path.join(caDir, 'ca.crt'), reference.token, reference.documentId,
      reference.deviceId, reference.sessionId, String(scale), String(first), String(count)], (error, stdout, stderr) => {
      if (error) reject(new Error(`curl loop: ${stderr}`));
      else resolve(JSON.parse(stdout).ms);
    });
  });
}

// ---- the bare window and the screen watcher ----

function runBare(dir, page, flags = []) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-bare'), [...flags, dir, page], { timeout: 180000 }, (error, stdout, stderr) => {
      const line = stdout.trim().split('\n').pop();
      if (error || !line) reject(new Error(`bare window: ${error?.message} ${stderr}`));
      else resolve(JSON.parse(line));
    });
  });
}

// The bare window on the footprint page (page/footprint.js), each file read
// from disk when asked for. At each point the page holds at, `atHold(group)`
// runs (what it returns is kept beside), the whole window's memory is taken at
// once after it, and the page is let go on.
function footprintBare(work, query, flags, atHold = async () => null) {
  return new Promise((resolve, reject) => {
    const child = spawn(bin('inkwarden-bench-bare'), ['--from-disk', ...flags, work, `reference.html?run=footprint&${query}`]);
    const executable = fs.realpathSync(bin('inkwarden-bench-bare'));
    const timer = setTimeout(() => child.kill(), 600000);
    const bare = {};
    const beside = {};
    let report = null;
    let failure = null;
    let holds = Promise.resolve();
    let stdout = '';
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      for (let end = stdout.indexOf('\n'); end >= 0; end = stdout.indexOf('\n')) {
        const message = JSON.parse(stdout.slice(0, end));
        stdout = stdout.slice(end + 1);
        if (message.hold === undefined) {
          report = message;
          continue;
        }
        holds = holds.then(async () => {
          beside[message.hold] = await atHold(message.hold);
          bare[message.hold] = footprintOf(child.pid, executable);
          child.stdin.write('\n');
        }).catch((error) => {
          failure = error;
          child.kill();
        });
      }
    });
    child.on('close', (code) => {
      clearTimeout(timer);
      if (failure) reject(failure);
      else if (code !== 0 || !report) reject(new Error(`bare window (footprint): exit ${code} ${stderr}`));
      else {
        for (const group of Object.keys(bare)) bare[group].turns = report[group];
        resolve({ bare, beside });
      }
    });
  });
}

function watchStart(command) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-screen'), ['1100', '800', '1200', '--', ...command], { timeout: 60000 },
      (error, stdout) => (error ? reject(error) : resolve(JSON.parse(stdout))));
  });
}

async function waitForExit(executable) {
  await waitFor(() => instancesOf(executable).length === 0, { what: 'the program to end', timeout: 20000 });
}

// ---- the program, driven through WebDriver; figures taken inside its page ----

let screen;
let session;
const inPage = (body, args = []) => session.executeAsync(
  `const done = arguments[arguments.length - 1];
   (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1)).then(done, (e) => done({ error: String(e && e.stack || e) }));`,
  args).then((value) => {
  if (value && typeof value === 'object' && 'error' in value && Object.keys(value).length === 1) throw new Error(value.error);
  return value;
});

const shownPage = `const img = document.querySelector('img[alt]');
  const page = img && window.inkBench.shown(img) ? Number((img.alt.match(/\\d+/) || [])[0]) : null;`;

async function prepareProgramPage() {
  await session.execute(`${measureSource}; return true;`);
  // Every page image the interface holds is a blob address: count the live ones.
  await session.execute(`if (!window.inkLiveUrls) {
      const live = new Set(); window.inkLiveUrls = live; window.inkMostUrls = 0;
      const create = URL.createObjectURL.bind(URL), revoke = URL.revokeObjectURL.bind(URL);
      URL.createObjectURL = (o) => { const u = create(o); live.add(u); window.inkMostUrls = Math.max(window.inkMostUrls, live.size); return u; };
      URL.revokeObjectURL = (u) => { live.delete(u); revoke(u); };
      // Each command call and page fetch, stamped, to show where a far jump's time goes.
      window.inkCalls = [];
      const pageFetch = window.fetch.bind(window);
      window.inkFetchDelay = 0;
      window.fetch = async (url, init) => {
        const call = { what: String(url).split('/').pop(), start: performance.now() };
        window.inkCalls.push(call);
        if (window.inkFetchDelay > 0) await new Promise((resolve) => setTimeout(resolve, window.inkFetchDelay));
        try { return await pageFetch(url, init); } finally { call.end = performance.now(); }
      };
      const handler = window.webkit.messageHandlers.inkwarden;
      const post = handler.postMessage.bind(handler);
      handler.postMessage = async (message) => {
        const call = { what: message && message.command, start: performance.now() };
        window.inkCalls.push(call);
        try { return await post(message); } finally { call.end = performance.now(); }
      };
    } return true;`);
}

const longTitle = 'Long Archive';

async function currentPage() {
  return waitFor(() => session.execute(`${shownPage} return page;`), { what: 'a page on show', timeout: 30000 });
}

async function openLongDocument() {
  await screen.openCard(longTitle);
  await currentPage();
}

async function closeDocument() {
  await screen.press('Close');
  await screen.waitForText('My Library');
}

// Waits until no command or page fetch of the interface is in flight and none ended for `quiet` ms.
const settle = (quiet) => inPage(`const [quiet] = args;
  for (;;) {
    const calls = window.inkCalls;
    const busy = calls.some((c) => c.end === undefined);
    const last = calls.reduce((most, c) => Math.max(most, c.end ?? 0), 0);
    if (!busy && performance.now() - last >= quiet) return true;
    await window.inkBench.sleep(25);
  }`, [quiet]);

// One key pressed through the driver, then the page it leads to on screen: ms from the key.
async function turnByKey(key, target) {
  const start = Date.now();
  await screen.pressKey(key);
  await waitFor(() => session.execute(`${shownPage} return page === arguments[0];`, [target]),
    { what: `page ${target} on show`, timeout: 60000, interval: 5 });
  return Date.now() - start;
}

// A jump with the page-number box. With `duringFetch`, the next page is turned
// to first and the jump made while the fetch of its neighbour is in flight.
async function goTo(page, { duringFetch = false } = {}) {
  return inPage(`const [target, duringFetch] = args;
    const input = document.querySelector('input');
    if (duringFetch) {
      const before = window.inkCalls.length;
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' }));
      for (let i = 0; i < 200 && !window.inkCalls.slice(before).some((c) => c.end === undefined && /get_page|seek/.test(c.what)); i += 1) {
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
    }
    input.value = String(target);
    const from = performance.now();
    const mark = window.inkCalls.length;
    const result = await window.inkBench.onScreen(
      () => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })),
      () => { ${shownPage} return page === target; });
    result.calls = window.inkCalls.slice(mark).map((c) => ({ what: c.what, start: c.start - from, end: (c.end ?? NaN) - from }));
    return result;`, [page, duringFetch]);
}

async function setScale(scale) {
  await session.execute(`const select = document.querySelector('select');
    select.value = String(arguments[0]); select.dispatchEvent(new Event('change', { bubbles: true }));`, [scale]);
  await waitFor(() => session.execute(`const img = document.querySelector('img[alt]');
    return img && window.inkBench.shown(img) && img.naturalWidth > arguments[0]`, [scale > 1.5 ? 2000 : 0]),
  { what: `the page at scale ${scale}`, timeout: 60000 });
}

// Turns to held neighbours `count` times (each after `pause` ms, when the
// neighbour has been fetched and decoded), recording every frame throughout.
async function heldTurns(count, pause) {
  return inPage(`const [count, pause] = args;
    const b = window.inkBench;
    const frames = b.recordFrames();
    const turns = [];
    for (let i = 0; i < count; i += 1) {
      await b.sleep(pause);
      ${shownPage}
      const target = page + 1;
      turns.push(await b.onScreen(
        () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' })),
        () => { ${shownPage} return page === target; },
        () => { ${shownPage} return page === null; }));
    }
    await b.sleep(pause);
    return { turns, frames: frames.stop() };`, [count, pause]);
}

// Variants of the program's page for the held turns, each a style sheet (or a
// delay of the page fetches) put in for one run of turns and taken out after, so that each is measured beside
// the program as it is, in the same batch: where the turn's frame goes.
const turnVariants = {
  // The page's focus layer (made anew at every turn, over the whole page area) as a 1 px box.
  smallLayer: { css: 'div[role="region"][tabindex="-1"] { inset: auto !important; width: 1px !important; height: 1px !important; }' },
  // The same layer at full size, in a compositing layer of its own.
  ownLayer: { css: 'div[role="region"][tabindex="-1"] { will-change: transform; }' },
  // The toolbar in a compositing layer of its own: its changes repaint that layer alone.
  toolbarLayer: { css: '.border-b.bg-slate-900 { will-change: transform; }' },
  // The toolbar laid out but not painted, then not there at all: what its changes cost in the turn's frame.
  toolbarUnpainted: { css: '.border-b.bg-slate-900 { visibility: hidden; }' },
  noToolbar: { css: '.border-b.bg-slate-900 { display: none !important; }' },
  // Both of the above: every change of a turn but the page's image in a compositing layer of its own, so
  // that the frame repaints no part of the window's own layer.
  layered: { css: '.border-b.bg-slate-900, div[role="region"][tabindex="-1"] { will-change: transform; }' },
  // The toolbar and the page area contained: what changes inside lays out and paints alone.
  contained: { css: '.flex-1.min-h-0 { contain: strict; } .border-b.bg-slate-900 { contain: content; }' },
  // Every page fetch of the interface held back 150 ms: the neighbour's fetch (the core's work, the server's,
  // the bytes' way into the page and their decode) kept out of the frames of the turn.
  lateFetch: { delay: 150 },
  // Every decode the interface asks for held back 150 ms: the decode ahead of the page after next kept out
  // of the frames of the turn.
  lateDecode: { decodeDelay: 150 },
  // The program as it is once more, after the others: what the order of the runs adds.
  asIs: {},
};

async function heldVariant({ css = '', delay = 0, decodeDelay = 0 }, count, pause) {
  await session.execute(`const [css, delay, decodeDelay] = arguments;
    const s = document.createElement('style'); s.id = 'bench-variant'; s.textContent = css; document.head.append(s);
    window.inkFetchDelay = delay;
    if (decodeDelay > 0) {
      const decode = HTMLImageElement.prototype.decode;
      window.inkDecode = decode;
      HTMLImageElement.prototype.decode = function later() {
        return new Promise((resolve) => setTimeout(resolve, decodeDelay)).then(() => decode.call(this));
      };
    }
    return true;`, [css, delay, decodeDelay]);
  try {
    return await heldTurns(count, pause);
  } finally {
    await session.execute(`document.getElementById('bench-variant')?.remove(); window.inkFetchDelay = 0;
      if (window.inkDecode) { HTMLImageElement.prototype.decode = window.inkDecode; delete window.inkDecode; }
      return true;`);
  }
}

// The footprint's readings: a scale and the pause before each turn (handed to page/footprint.js).
const footprintReadings = [[1, 500], [3, 800]];
const footprintTurns = 20;
// Turns back after each reading, in the program: the page behind is no longer kept decoded, and a turn back
// decodes it again; none may show the loading line.
const footprintBackTurns = 3;
// The engine's cache model the program's shell sets (app/src/shell/window.cpp), given to the bare window of
// the readings so that both sides keep the engine's dead images alike.
const programCacheModel = ['--cache-model', 'document-browser'];
// Settings of the engine tried in the bare window alone, for what they would
// save: a label, the bare window's flags, and more of the page's address. The
// first, WebKit's defaults, is what the others are held against, and the
// plain bare window of the second bar. `behind=1` keeps the page turned from
// decoded too (a neighbour on each side): what that would cost.
const footprintVariants = [
  ['default settings', [], ''],
  ['document-viewer cache model', ['--cache-model', 'document-viewer'], ''],
  ['document-browser cache model', ['--cache-model', 'document-browser'], ''],
  ['memory-pressure handler, 150 MB limit', ['--memory-limit', '150'], ''],
  ['memory-pressure handler, 300 MB limit', ['--memory-limit', '300'], ''],
  ['page turned from also kept decoded', [], '&behind=1'],
  // The page shown alone decoded, each turn decoding its page as it swaps: what decoding ahead costs.
  ['program\'s cache model and nothing decoded ahead (the page shown alone)', programCacheModel, '&ahead=0'],
];

const idleFrames = () => inPage(`const f = window.inkBench.recordFrames(); await window.inkBench.sleep(2000); return f.stop();`);

function memoryOf(pid) {
  const rss = (p) => {
    try {
      return Number(fs.readFileSync(`/proc/${p}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) / 1024;
    } catch {
      return 0;
    }
  };
  // The web processes are descendants of the program, below the sandbox's own bwrap processes when it is on.
  const web = processTree(pid).filter(({ name }) => name.startsWith('WebKitWebProces'));
  return { program: rss(pid), web: web.reduce((sum, { pid: p }) => sum + rss(p), 0) };
}

// Every process of a program: its pid and all below it, with their names.
function processTree(pid) {
  const nameOf = (p) => {
    try {
      return fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
    } catch {
      return '?'; // Gone meanwhile.
    }
  };
  return [pid, ...descendants(pid)].map((p) => ({ pid: p, name: nameOf(p) }));
}

// The whole program's memory in MB: the proportional set size (shared pages
// split between the processes that map them) of every process of the tree,
// summed, and by kind: the window process itself, its web processes, the
// network process, and the rest (the sandbox's bwrap and D-Bus proxy helpers).
// Each process's mappings summed by kind go along (see smaps.mjs).
function footprintOf(pid, executable) {
  const kindOf = ({ pid: p, name }) => {
    if (p === pid) return 'window';
    if (name.startsWith('WebKitWebProces')) return 'web';
    if (name.startsWith('WebKitNetworkPr')) return 'network';
    return 'helpers';
  };
  const out = { total: 0, window: 0, web: 0, network: 0, helpers: 0, private: 0, processes: [] };
  for (const proc of processTree(pid)) {
    let rollup;
    try {
      rollup = fs.readFileSync(`/proc/${proc.pid}/smaps_rollup`, 'utf8');
    } catch {
      continue; // Gone meanwhile.
    }
    const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0) / 1024;
    const pss = field('Pss');
    const kind = kindOf(proc);
    out[kind] += pss;
    out.total += pss;
    // Pages no other process maps: what the figure would be if nothing else on the machine shared the libraries.
    out.private += field('Private_Clean') + field('Private_Dirty');
    let mappings;
    try {
      mappings = mappingsOf(proc.pid, executable);
    } catch {
      // Gone meanwhile.
    }
    out.processes.push({ ...proc, kind, pss, mappings });
  }
  return out;
}

// Turns back with PageUp, each once the page is on screen and `pause` has passed: each turn's time and
// whether any of its frames showed the loading line.
async function backTurns(count, pause) {
  return inPage(`const [count, pause] = args;
    const b = window.inkBench;
    const turns = [];
    for (let i = 0; i < count; i += 1) {
      await b.sleep(pause);
      ${shownPage}
      const target = page - 1;
      const { ms, blank } = await b.onScreen(
        () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageUp' })),
        () => { ${shownPage} return page === target; },
        () => { ${shownPage} return page === null; });
      turns.push({ ms, blank });
    }
    return turns;`, [count, pause]);
}

// One batch of the footprint: a 20-page reading at 100 % and one at 300 % in
// the bare window, then in the program, each page turned with PageDown once
// its neighbour has come. The bare window holds after each reading until the
// program has read alike and settled: both are measured at the same moment,
// so that each shares its libraries' pages with the same processes.
async function footprintBatch(work, query, pid) {
  await openLongDocument();
  const executable = fs.realpathSync(program);
  const { bare, beside } = await footprintBare(work, query, ['--sandbox', ...programCacheModel], async (group) => {
    const [scale, pause] = footprintReadings.find(([s]) => group === `pages${s * 100}`);
    await setScale(scale);
    await goTo(1);
    const { turns } = await heldTurns(footprintTurns, pause);
    await sleep(2000);
    const figures = footprintOf(pid, executable);
    const back = await backTurns(footprintBackTurns, pause);
    return { ...figures, turns: turns.map((t) => t.ms), back };
  });
  await setScale(1);
  await closeDocument();
  return { program: beside, bare };
}

// ---- reading at a simulated round trip ----

// Reads as a person does, keys pressed through the driver: opens the long
// document from the library (timed from pressing its button to the first page
// on screen), reads 100 pages forward and 50 back, each page until its
// neighbours have come, counting the connections opened at the proxy and the
// seeks and page requests the server answered, then 30 pages forward each
// turned as soon as it is on screen;
// reads 20 pages at 2 turns a second, noting every page that showed the
// loading line; and jumps far, once the neighbours have settled and while a
// neighbour's fetch is in flight. Starts and ends in the library.
async function readAtLatency({ rtt, rate }, farPages, server, proxy) {
  const quiet = 300 + 2 * rtt;
  const out = { open: [], far: [], farInFlight: [] };
  for (let i = 0; i < 3; i += 1) {
    await inPage('await window.inkBench.sleep(500);');
    const opened = await inPage(`const [title] = args;
      const card = [...document.querySelectorAll('li')].find((e) => e.querySelector('h2')?.innerText.trim() === title);
      return window.inkBench.onScreen(() => card.querySelector('button').click(), () => { ${shownPage} return page === 1; });`,
    [longTitle]);
    out.open.push(opened.ms);
    await settle(quiet);
    if (i < 2) await closeDocument();
  }

  // Every page that shows the loading line in any frame, from start() to stop().
  const loadingLine = {
    start: () => session.execute(`window.inkLoading = new Set(); window.inkLoadingOn = true;
      const watch = () => {
        const line = document.body.textContent.match(/Loading page (\\d+)/);
        if (line) window.inkLoading.add(Number(line[1]));
        if (window.inkLoadingOn) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      return true;`),
    stop: () => session.execute('window.inkLoadingOn = false; return [...window.inkLoading].sort((a, b) => a - b);'),
  };

  const reading = async (key, from, turns, { rushed = false } = {}) => {
    await settle(quiet);
    const connections = proxy.connections;
    const requests = server.requests.length;
    await loadingLine.start();
    let ms = 0;
    for (let i = 1; i <= turns; i += 1) {
      ms += await turnByKey(key, key === 'PageDown' ? from + i : from - i) / turns;
      // A reader stays on a page longer than its neighbours take to arrive.
      if (!rushed) await settle(150);
    }
    await settle(quiet);
    const loading = await loadingLine.stop();
    // The first requests in order, to show the pattern.
    const pattern = server.requests.slice(requests, requests + 30)
      .map((r) => `${r.method} ${r.path.replace(/^\/api\/pdf\/[^/]+\//, '')} ${r.status}`);
    return { turns, msPerTurn: ms, connections: proxy.connections - connections, loading: loading.length, pattern,
      ...readingRequests(server, requests) };
  };
  out.forward = await reading('PageDown', 1, 100);
  out.backward = await reading('PageUp', 101, 50);
  out.rushed = await reading('PageDown', 51, 30, { rushed: true });

  // A steady reading from a page reached by a jump, its neighbours settled.
  await goTo(400);
  await settle(quiet);
  await loadingLine.start();
  const turns = 20;
  const start = Date.now();
  for (let i = 1; i <= turns; i += 1) {
    await sleep(Math.max(0, start + i * 500 - Date.now()));
    await screen.pressKey('PageDown');
  }
  // The keys go through the driver: the rate they kept.
  const seconds = (Date.now() - start) / 1000;
  await waitFor(() => session.execute(`${shownPage} return page === arguments[0];`, [400 + turns]),
    { what: `page ${400 + turns} after the steady reading`, timeout: 60000 });
  await settle(quiet);
  const loading = await loadingLine.stop();
  out.steady = { turns, perSecond: turns / seconds, loading: loading.filter((p) => p > 400) };

  for (const page of farPages) {
    await settle(quiet);
    out.far.push(await goTo(page));
  }
  for (const page of farPages) {
    await settle(quiet);
    out.farInFlight.push(await goTo(page, { duringFetch: true }));
  }
  if (rate > 0) {
    // Over a slow link, at 300 %: how fast skimming goes, against what the link allows.
    await setScale(3);
    await settle(quiet);
    out.rushed300 = await reading('PageDown', farPages.at(-1), 15, { rushed: true });
    await setScale(1);
  }
  await settle(quiet);
  await closeDocument();
  return out;
}

// ---- a library page of ten thousand documents ----

// Arms the page to time the next answer of the library command: from its
// arrival to the end of the frame that painted the first card, and to the end
// of the frame that painted the last; every frame interval in between. With
// `scrollPx`, the page is scrolled down that far each frame from the first
// card on, as a reader does who starts looking at once.
const armLibraryWatch = (scrollPx = 0) => session.execute(`const [total, scrollPx] = arguments;
  const from = window.inkCalls.length;
  const cards = document.getElementsByTagName('li');
  const out = { frames: [] };
  window.inkLibrary = null;
  let answer = null, last = null, firstSeen = false, allSeen = false;
  const tick = (t) => {
    if (answer === null) {
      const call = window.inkCalls.slice(from).find((c) => c.what === 'library' && c.end !== undefined);
      if (call) answer = call.end;
    }
    if (answer !== null) {
      if (last !== null) out.frames.push(t - last);
      last = t;
      const now = performance.now();
      if (firstSeen && out.firstCards === undefined) out.firstCards = now - answer;
      if (allSeen) { out.filled = now - answer; window.inkLibrary = out; return; }
      if (cards.length > 0) firstSeen = true;
      if (cards.length === total) allSeen = true;
      if (firstSeen && scrollPx > 0) document.scrollingElement.scrollTop += scrollPx;
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return true;`, [bigLibrary, scrollPx]);

// Frame intervals while the filled page is scrolled `px` a frame for `ms`.
const scrollFrames = (px, ms) => inPage('return window.inkBench.scrollFrames(document.scrollingElement, ...args);', [px, ms]);

// The library as it stands, as one static page for the bare window: its
// markup and style rules without the interface's code, so that scrolling it
// there shows what the engine alone pays for a page of this many cards.
const librarySnapshot = () => session.execute(`const root = document.documentElement.cloneNode(true);
  root.querySelectorAll('script, link, style').forEach((e) => e.remove());
  const rules = [...document.styleSheets].map((s) => [...s.cssRules].map((r) => r.cssText).join('\\n')).join('\\n');
  const head = root.querySelector('head');
  const style = document.createElement('style');
  style.textContent = rules;
  head.append(style);
  for (const src of ['measure.js', 'scroll.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.defer = true;
    head.append(script);
  }
  return '<!doctype html>' + root.outerHTML;`);

// The library part: the last document of the page opened from its card, then
// the library shown again on closing it, timed from the library's answer;
// the filled page scrolled, and the same page scrolled as a static copy in the
// bare window (sandboxed alike); and once more, scrolled from its first card on.
async function libraryPage(work) {
  const lastTitle = `Document ${bigLibrary}`;
  const filled = async () => {
    await waitFor(() => session.execute('return window.inkLibrary'), { what: `${bigLibrary} cards`, timeout: 300000 });
    return session.execute('return window.inkLibrary');
  };
  const reopen = async (scrollPx) => {
    await screen.openCard(lastTitle);
    await currentPage();
    await armLibraryWatch(scrollPx);
    await screen.press('Close');
    return filled();
  };
  const out = { idle: await idleFrames() };
  out.fill = await reopen(0);
  out.scroll = await scrollFrames(100, 3000);
  const staticPage = path.join(work, 'library-static.html');
  if (!fs.existsSync(staticPage)) fs.writeFileSync(staticPage, await librarySnapshot());
  out.bareScroll = (await runBare(work, 'library-static.html', ['--sandbox'])).scroll;
  out.plainScroll = (await runBare(work, 'plain-text.html', ['--sandbox'])).scroll;
  out.scrollWhileFilling = await reopen(100);
  return out;
}

// ---- the run ----

async function main() {
  const proxy = await startProxy(port, port + 1);
  let server = await startServer();
  const work = tempDir('inkwarden-bench-');
  for (const name of ['reference.html', 'bare.css', 'bare.js', 'measure.js', 'start.html', 'floor.js', 'scroll.js', 'footprint.js']) {
    fs.copyFileSync(path.join(here, '..', 'page', name), path.join(work, name));
  }
  const results = {};
  const add = (key, value) => (results[key] ??= []).push(value);
  try {
    log('reference device and page images');
    const reference = await referenceDevice();
    const held = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];
    const farPages = [120, 300, 480, 660, 840].filter((p) => p < reference.pageCount);
    const name = (scale, page) => `p${Math.round(scale * 100)}-${page}.webp`;
    for (const scale of [1, 3]) {
      for (const page of held) fs.writeFileSync(path.join(work, name(scale, page)), await reference.page(page, scale));
    }
    // The server renders these once here, so the program's far jumps cost what serving costs; and the
    // page after each, which the floor fetches within the window.
    for (const page of farPages) fs.writeFileSync(path.join(work, name(1, page)), await reference.page(page, 1));
    for (const page of farPages) await reference.page(page + 1, 1);
    // And the pages skimmed at 300 % over the slow links, so that those readings pay the link, not rendering.
    if (links.some((link) => link.rate > 0)) {
      for (let page = farPages.at(-1); page <= Math.min(reference.pageCount, farPages.at(-1) + 18); page += 1) {
        await reference.page(page, 3);
      }
    }
    const bytesName = held.map((p) => name(3, p)).sort((a, b) => Math.abs(fs.statSync(path.join(work, a)).size - 500e3)
      - Math.abs(fs.statSync(path.join(work, b)).size - 500e3))[0];
    const bytesPage = Number(bytesName.match(/-(\d+)\./)[1]);
    const bareQuery = new URLSearchParams({
      reps: '5', bytes: bytesName,
      pages100: held.map((p) => name(1, p)).join(','), pages300: held.slice(0, 7).map((p) => name(3, p)).join(','),
      far: farPages.map((p) => name(1, p)).join(','),
    }).toString();

    if (parts.has('start')) {
      log('cold start');
      // The reference runs its web process in the same sandbox as the program's; once more without it, for the
      // sandbox's own cost. One start of each first, not counted: files into the page cache.
      const bareStart = (...flags) => watchStart([bin('inkwarden-bench-bare'), ...flags, work, 'start.html']);
      await bareStart('--sandbox');
      await watchStart([program]);
      await waitForExit(program);
      for (let i = 0; i < batches; i += 1) {
        add('startBare', await bareStart('--sandbox'));
        add('startProgram', await watchStart([program]));
        await waitForExit(program);
        add('startBareUnsandboxed', await bareStart());
      }
    }

    log('sign-in');
    process.env.INKWARDEN_PROGRAM = program;
    process.env.INKWARDEN_FAKE_BROWSER_LOG = path.join(process.env.HOME, 'fake-browser.log');
    installFakeBrowser();
    const driver = await startDriver();
    screen = await Screen.start(driver);
    session = screen.session;
    await session.send('POST', '/timeouts', { script: 600000 });
    await screen.press('ورود در مرورگر');
    await screen.waitForText('کتابخانه من');
    await session.execute(`localStorage.setItem('lang', 'en'); location.reload();`);
    await screen.waitForText('My Library');
    await prepareProgramPage();

    if (parts.has('footprint')) {
      // The pages of the readings, the first page, the 20 turned to and the one after them (decoded ahead when
      // the reading holds), as files for the bare window.
      const pages = Array.from({ length: footprintTurns + 2 }, (_, i) => i + 1);
      for (const [scale] of footprintReadings) {
        for (const page of pages.filter((p) => !fs.existsSync(path.join(work, name(scale, p))))) {
          fs.writeFileSync(path.join(work, name(scale, page)), await reference.page(page, scale));
        }
      }
      const footprintQuery = new URLSearchParams(footprintReadings.flatMap(([scale, pause]) => [
        [`pages${scale * 100}`, pages.map((p) => name(scale, p)).join(',')], [`pause${scale * 100}`, String(pause)]])).toString();
      const [pid] = instancesOf(program).map(Number);
      for (let batch = 0; batch < batches; batch += 1) {
        log(`footprint, batch ${batch + 1} of ${batches}`);
        const { program: figures, bare } = await footprintBatch(work, footprintQuery, pid);
        add('footprint', figures);
        add('footprintBare', bare);
      }
      // The engine's settings, each in the bare window alone beside the idle program, against its defaults alike.
      for (const [label, flags, more] of footprintVariants) {
        log(`footprint: bare window with the ${label}`);
        add('footprintVariants', { label, ...(await footprintBare(work, footprintQuery + more, ['--sandbox', ...flags])).bare });
      }
    }

    for (let batch = 0; batch < (parts.has('turns') ? batches : 0); batch += 1) {
      log(`batch ${batch + 1} of ${batches}: program`);
      await inPage('await window.inkBench.sleep(300);');
      add('command', await inPage(`const post = (command, a) => window.webkit.messageHandlers.inkwarden.postMessage({ command, args: a });
        const rounds = async (count, call) => {
          const times = [];
          for (let i = 0; i < 5; i += 1) times.push(await window.inkBench.perCall(count, call));
          return times.sort((x, y) => x - y)[2];
        };
        const small = await rounds(200, () => post('get_server', {}));
        const token = await rounds(10, () => post('seek', { page: 1 }));
        return { small, token };`));
      await openLongDocument();
      await goTo(1);
      add('idle100', await idleFrames());
      add('held100', await heldTurns(5, 800));
      // The smallest change that reaches the screen, in the program's page: one text node (the title's).
      add('textFloor', await inPage(`const b = window.inkBench;
        const title = document.querySelector('h1');
        const text = title.textContent;
        const times = [];
        for (let i = 0; i < 10; i += 1) {
          await b.sleep(100);
          times.push((await b.onScreen(() => { title.textContent = i % 2 ? text : text + ' .'; }, () => true)).ms);
        }
        title.textContent = text;
        return times;`));
      for (const [name, variant] of Object.entries(turnVariants)) add(`held100-${name}`, await heldVariant(variant, 5, 800));
      for (const page of farPages) add('far', await goTo(page));
      await goTo(bytesPage);
      await setScale(3);
      await inPage('await window.inkBench.sleep(800);');
      add('idle300', await idleFrames());
      add('held300', await heldTurns(5, 1200));
      for (const [name, variant] of Object.entries(turnVariants)) add(`held300-${name}`, await heldVariant(variant, 5, 1200));
      await goTo(bytesPage);
      add('fetch', await inPage(`const [page] = args;
        const get = () => fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ page, focus: false, scale: 3 }) }).then((r) => r.arrayBuffer());
        const bytes = (await get()).byteLength;
        const times = [];
        for (let i = 0; i < 5; i += 1) times.push(await window.inkBench.perCall(10, get));
        return { ms: times.sort((x, y) => x - y)[2], bytes };`, [bytesPage]));
      await setScale(1);
      await closeDocument();
      log(`batch ${batch + 1} of ${batches}: reference window`);
      add('bare', await runBare(work, `reference.html?run=bare&${bareQuery}`));
    }

    // The page sizes the slow links' limits are figured from.
    const sizes = (scale) => held.map((p) => fs.statSync(path.join(work, name(scale, p))).size);
    results.pageBytes = { 100: sizes(1), 300: sizes(3) };
    for (const link of parts.has('latency') ? links : []) {
      const { rtt, rate } = link;
      const over = `a ${rtt} ms round trip${rate ? ` at ${rate} kbit/s` : ''}`;
      proxy.delay = rtt / 2;
      proxy.rate = rate;
      log(`reading at ${over}: the protocol's floor`);
      const floorQuery = new URLSearchParams({ doc: reference.documentId, device: reference.deviceId, reps: '3',
        far: farPages.join(',') });
      const floor = await runBare(work, `reference.html?run=floor&${floorQuery}`, ['--net', base, path.join(caDir, 'ca.crt'), reference.token]);
      if (floor.error) throw new Error(`the protocol's floor: ${floor.error}`);
      log(`reading at ${over}: the program`);
      add(`latency${rtt}${rate ? `r${rate}` : ''}`, { floor, ...await readAtLatency(link, farPages, server, proxy) });
    }
    proxy.delay = 0;
    proxy.rate = 0;

    if (parts.has('server')) {
      log('reading from the server over TLS');
      const readFromServer = () => inPage(`const [id] = args;
        const post = (command, a) => window.webkit.messageHandlers.inkwarden.postMessage({ command, args: a });
        const opened = await post('open_pdf', { pdfId: id });
        if (!opened.ok) return { failed: opened.error };
        const ms = [];
        for (let page = 1; page <= 50; page += 1) {
          const start = performance.now();
          const r = await fetch('ipc://localhost/get_page', { method: 'POST', headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ page, focus: true, scale: 1 }) });
          await r.arrayBuffer();
          if (r.status !== 200) return { failed: await r.text() };
          ms.push(performance.now() - start);
        }
        await post('close_session', {});
        return { ms };`, [reference.documentId]);
      for (const delay of [0, 25]) {
        proxy.delay = delay;
        for (let i = 0; i < 3; i += 1) {
          const before = proxy.connections;
          const read = await readFromServer();
          if (read.failed) throw new Error(`reading through the program: ${read.failed}`);
          add(`serverProgram${delay}`, { ms: read.ms, connections: proxy.connections - before });
          await reference.reopen();
          const curlBefore = proxy.connections;
          add(`serverCurl${delay}`, await curlLoop(reference, 1, 1, 50));
          add(`curlConnections${delay}`, proxy.connections - curlBefore);
        }
      }
      // A held turn must not wait for the network.
      proxy.delay = 25;
      await openLongDocument();
      await goTo(1);
      add('heldDelay', await heldTurns(5, 1000));
      proxy.delay = 0;
      await closeDocument();
    }

    if (parts.has('memory')) {
      log(`memory over ${readPages} pages`);
      await openLongDocument();
      const [pid] = instancesOf(program).map(Number);
      for (const scale of [1, 3]) {
        await setScale(scale);
        await goTo(1);
        await session.execute('window.inkMostUrls = window.inkLiveUrls.size; return true;');
        const samples = [];
        for (let page = 1; page < readPages; page += 1) {
          await inPage(`const b = window.inkBench; ${shownPage} const target = page + 1;
            await b.onScreen(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'PageDown' })),
              () => { ${shownPage} return page === target; });`);
          if ((page + 1) % 50 === 0) samples.push({ page: page + 1, ...memoryOf(pid) });
        }
        const mostUrls = await session.execute('return window.inkMostUrls');
        add(`memory${scale * 100}`, { samples, mostUrls });
      }
      await setScale(1);
      await closeDocument();
    }
    if (parts.has('library')) {
      log(`a library page of ${bigLibrary} documents`);
      // The engine's own scrolling, for comparison: a tall page of nothing but text.
      const lines = Array.from({ length: 20000 }, (_, i) => `<p>Line ${i + 1} of a tall page of plain text, words across the window.</p>`);
      fs.writeFileSync(path.join(work, 'plain-text.html'), `<!doctype html><html lang="en"><head><meta charset="UTF-8" />
        <script src="measure.js"></script><script src="scroll.js" defer></script></head><body>${lines.join('')}</body></html>`);
      // The same server with the long page: its sign-in is another, so the program signs in again.
      await server.stop();
      server = await startServer(['--big-library', String(bigLibrary)]);
      await screen.press('Sign out');
      await screen.press('Sign in in your browser');
      await screen.waitForText('My Library');
      await prepareProgramPage();
      await waitFor(() => session.execute('return document.getElementsByTagName("li").length === arguments[0]', [bigLibrary]),
        { what: `${bigLibrary} cards`, timeout: 300000 });
      for (let batch = 0; batch < batches; batch += 1) {
        log(`batch ${batch + 1} of ${batches}: library`);
        add('library', await libraryPage(work));
      }
    }
    await session.delete();
    driver.stop();
    results.window = reference.window;

    const pagesBench = path.join(buildDir, 'app', 'bench', 'inkwarden-bench-pages');
    if (parts.has('heap') && fs.existsSync(pagesBench)) {
      // Valgrind runs it some fifty times slower: a few hundred pages show a trend.
      log('core heap under massif over a 300-page reading');
      const heap = await coreHeap(pagesBench, 300);
      results.coreHeap = { pages: heap.pages, reading: heap.reading };
    }
  } finally {
    await server.stop();
    proxy.close();
    fs.writeFileSync(process.env.INKWARDEN_BENCH_RAW || path.join(work, 'raw.json'), JSON.stringify(results, null, 1));
  }
  process.stdout.write(formatTable(results, { batches }));
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
