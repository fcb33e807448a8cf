// Whole-program memory (part `footprint`): the program's processes after a
// reading at 100 % and one at 300 %, against the bare window reading alike and
// measured at the same moment; then the engine's settings in the bare window.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { instancesOf } from '../../../e2e/lib/program.mjs';
import { processTree } from '../processes.mjs';
import { closeDocument, goTo, heldTurns, inPage, openLongDocument, restartProgram, setScale, shownPage } from '../reader.mjs';
import { batches, bin, log, program, sleep } from '../settings.mjs';
import { mappingsOf } from '../smaps.mjs';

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

export default async function footprint({ work, reference, name, add }) {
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
  for (let batch = 0; batch < batches; batch += 1) {
    log(`footprint, batch ${batch + 1} of ${batches}`);
    // Each batch's bare window is a new process: so is the program, or a batch's reading at 100 % would be
    // measured on the heap that the batch before grew at 300 %.
    await restartProgram();
    const [pid] = instancesOf(program).map(Number);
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
