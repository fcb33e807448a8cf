// Figures from the raw results: one value per batch, the median over the
// batches with their spread, each against its reference and its bar.
export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};

export const spread = (values) => [Math.min(...values), Math.max(...values)];

// Least-squares slope of y over x.
export function linearSlope(points) {
  const n = points.length;
  const mx = points.reduce((s, p) => s + p.x, 0) / n;
  const my = points.reduce((s, p) => s + p.y, 0) / n;
  const sxx = points.reduce((s, p) => s + (p.x - mx) ** 2, 0);
  const sxy = points.reduce((s, p) => s + (p.x - mx) * (p.y - my), 0);
  return sxx === 0 ? 0 : sxy / sxx;
}

const fixed = (v, digits = 2) => (Number.isFinite(v) ? v.toFixed(digits) : '-');
const withSpread = (values, digits = 2) =>
  values.length === 0 ? '-' : `${fixed(median(values), digits)} [${fixed(Math.min(...values), digits)}–${fixed(Math.max(...values), digits)}]`;

// Splits a flat list into `parts` equal runs (one per batch).
const perBatch = (list, parts) => {
  const size = Math.floor(list.length / parts);
  return Array.from({ length: parts }, (_, i) => list.slice(i * size, (i + 1) * size));
};

export function rows(r, { batches }) {
  const out = [];
  const ratioRow = (bar, figure, values, refs, limit, unit = 'ms') => {
    const ratio = median(values) / median(refs);
    out.push([bar, figure, withSpread(values) + ` ${unit}`, withSpread(refs) + ` ${unit}`, fixed(ratio),
      `≤ ${limit} ×`, ratio <= limit ? 'pass' : 'miss']);
  };
  const bare = r.bare ?? [];
  const floor = bare.map((b) => median(b.floor));

  if (r.command) {
    const small = r.command.map((c) => c.small);
    ratioRow('1', 'small command (get_server) through the handler', small, bare.map((b) => b.echo), 1.5);
    const above = r.command.map((c) => c.token - c.small);
    out.push(['1', 'command reading the token (seek, no document), above get_server', withSpread(above) + ' ms',
      withSpread(small) + ' ms', fixed(median(r.command.map((c) => c.token)) / median(small)), '≤ +2 ms',
      median(above) <= 2 ? 'pass' : 'miss']);
  }
  if (r.fetch) {
    const kb = Math.round(r.fetch[0].bytes / 1000);
    ratioRow('2', `held page into the page (${kb} KB)`, r.fetch.map((f) => f.ms), bare.map((b) => b.fetch), 1.5);
  }
  // A held turn against the bare window's swap to a decoded page of the same look, measured in the same run.
  // Each run's median turn.
  const turnMedians = (runs) => runs.map((h) => median(h.turns.map((t) => t.ms)));
  const heldRow = (bar, figure, runs, pageSwaps) => {
    if (!runs || pageSwaps.length === 0) return;
    const values = turnMedians(runs);
    const blank = runs.some((h) => h.turns.some((t) => t.blank));
    const ratio = median(values) / median(pageSwaps);
    out.push([bar, `${figure}${blank ? ' (blank frame seen)' : ''}`, `${withSpread(values)} ms`,
      `bare swap ${withSpread(pageSwaps)} ms`, fixed(ratio), '≤ 1.25 ×, no blank', ratio <= 1.25 && !blank ? 'pass' : 'miss']);
  };
  const swaps100 = bare.map((b) => median(b.pages100));
  const swaps300 = bare.map((b) => median(b.pages300));
  heldRow('3', 'turn to a held page, 100 %', r.held100, swaps100);
  heldRow('3', 'turn to a held page, 300 %', r.held300, swaps300);
  // The same turns with one change to the program's page each (see turnVariants in bench.mjs).
  for (const [scale, swaps] of [[100, swaps100], [300, swaps300]]) {
    for (const key of Object.keys(r).filter((k) => k.startsWith(`held${scale}-`))) {
      const values = turnMedians(r[key]);
      out.push(['3', `  variant ${key.split('-')[1]}, ${scale} %`, `${withSpread(values)} ms`, `bare swap ${withSpread(swaps)} ms`,
        fixed(median(values) / median(swaps)), '', 'info']);
    }
  }
  // What a turn must paint at the least: the page and the counter that names it, in one frame.
  for (const scale of [100, 300]) {
    const counter = bare.map((b) => median(b[`pages${scale}Counter`] ?? []));
    const runs = r[`held${scale}`];
    if (runs && counter.every((v) => Number.isFinite(v)) && counter.length) {
      const values = turnMedians(runs);
      out.push(['3', `  turn to a held page, ${scale} %, against a bare swap that also changes the counter`, `${withSpread(values)} ms`,
        `bare swap + counter ${withSpread(counter)} ms`, fixed(median(values) / median(counter)), '', 'info']);
    }
  }
  if (floor.length) out.push(['3', '  floor: one text node changed, bare window', `${withSpread(floor)} ms`, '', '', '', 'info']);
  if (r.textFloor && floor.length) {
    const values = r.textFloor.map(median);
    out.push(['3', '  one text node changed, the program\'s page', `${withSpread(values)} ms`, `bare ${withSpread(floor)} ms`,
      fixed(median(values) / median(floor)), '', 'info']);
  }
  // Where a held turn's time goes, as means over every turn (the clock moves in whole milliseconds).
  const breakdown = (turns) => {
    const mean = (pick) => turns.reduce((sum, t) => sum + pick(t), 0) / turns.length;
    return `script ${fixed(mean((t) => t.script), 1)}, microtasks done ${fixed(mean((t) => t.microtasks), 1)}, ` +
      `first frame ${fixed(mean((t) => t.frames[0]), 1)}, frames ${fixed(mean((t) => t.frames.length), 1)}, end ${fixed(mean((t) => t.ms), 1)} ms`;
  };
  for (const scale of [100, 300]) {
    const turns = (r[`held${scale}`] ?? []).flatMap((h) => h.turns).filter((t) => t.frames);
    const swaps = bare.flatMap((b) => b[`pages${scale}Detail`] ?? []);
    if (turns.length && swaps.length) {
      out.push(['3', `  held turn ${scale} %, from the key (means): program ${breakdown(turns)}; bare swap ${breakdown(swaps)}`,
        '', '', '', '', 'info']);
    }
  }

  const curl0 = (r.serverCurl0 ?? []).map((ms) => median(ms));
  if (r.far) {
    const values = perBatch(r.far.map((f) => f.ms), batches).map(median);
    const refs = bare.map((b) => median(b.far) + (curl0.length ? median(curl0) : 0));
    const ratio = median(values) / median(refs);
    out.push(['4', 'far jump to a page, 100 %', withSpread(values) + ' ms',
      `${withSpread(refs)} ms (bare decode+paint + one curl page)`, fixed(ratio), '≤ 1.3 ×, < 100 ms',
      ratio <= 1.3 && median(values) < 100 ? 'pass' : 'miss']);
    const steps = callSteps(r.far);
    if (steps) out.push(['4', `  far jump: calls after the key (ms from the key, median): ${steps}`, '', '', '', '', 'info']);
  }
  // The reference of the loop moves the same bytes as far: the libcurl loop's request, plus the bare window's
  // fetch of the same pages from its scheme into its page. The libcurl loop alone is kept for information.
  const bareLoop = (r.serverBareLoop ?? []).map((rounds) => median(rounds));
  for (const delay of [0, 25]) {
    const program = r[`serverProgram${delay}`];
    const curl = r[`serverCurl${delay}`];
    if (!program || !curl) continue;
    const rtt = delay * 2;
    const at = rtt ? `, ${rtt} ms round trip` : '';
    // Means over the 50 pages: the page's clock moves in whole milliseconds, a median of single pages would
    // be 1 or 2.
    const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
    const perPage = program.map((p) => mean(p.ms));
    const curlPerPage = curl.map((ms) => mean(ms));
    if (bareLoop.length) {
      const intoPage = median(bareLoop);
      const refs = curlPerPage.map((ms) => ms + intoPage);
      const ratio = median(perPage) / median(refs);
      out.push(['5', `time per page from the server, get_page in a loop${at}`, withSpread(perPage) + ' ms',
        `${withSpread(refs)} ms (libcurl loop + bare fetch into the page ${fixed(intoPage)} ms)`, fixed(ratio), '≤ 1.15 ×',
        ratio <= 1.15 ? 'pass' : 'miss']);
    }
    out.push(['5', `  the same loop against the libcurl loop alone (no bytes into a page)${at}`, withSpread(perPage) + ' ms',
      withSpread(curlPerPage) + ' ms', fixed(median(perPage) / median(curlPerPage)), '', 'info']);
  }
  heldRow('5', 'turn to a held page at a 50 ms round trip, 100 %', r.heldDelay, swaps100);
  out.push(...latencyRows(r));

  if (r.startProgram && r.startBare) {
    ratioRow('6', 'cold start to the settled first screen (bare window sandboxed alike)', r.startProgram.map((s) => s.settled),
      r.startBare.map((s) => s.settled), 1.15);
    if (r.startBareUnsandboxed) {
      const open = r.startBareUnsandboxed.map((s) => s.settled);
      out.push(['6', '  bare window without the sandbox', `${withSpread(open)} ms`, '',
        fixed(median(r.startBare.map((s) => s.settled)) / median(open)), '', 'info']);
    }
    if (r.startProgramSignedIn && r.startBareSignedIn) {
      const signedIn = r.startProgramSignedIn.map((s) => s.settled);
      const bare = r.startBareSignedIn.map((s) => s.settled);
      out.push(['6', '  cold start signed in, to the settled library (bare window sandboxed alike)', `${withSpread(signedIn)} ms`,
        `${withSpread(bare)} ms`, fixed(median(signedIn) / median(bare)), '', 'info']);
    }
    const white = r.startProgram.map((s) => s.whiteMs);
    out.push(['6', 'white frames before the interface\'s background', withSpread(white, 0) + ' ms',
      `bare ${withSpread(r.startBare.map((s) => s.whiteMs), 0)} ms`, '', '0 ms', Math.max(...white) === 0 ? 'pass' : 'miss']);
  }
  for (const scale of [100, 300]) {
    const turns = r[`held${scale}`];
    const idle = r[`idle${scale}`];
    if (!turns || !idle) continue;
    ratioRow('7', `frame interval p95 while turning and fetching, ${scale} %`, turns.map((h) => percentile(h.frames, 95)),
      idle.map((f) => percentile(f, 95)), 1.25);
  }
  const limit = r.window !== undefined ? 2 * r.window + 1 : null;
  for (const scale of [100, 300]) {
    const memory = r[`memory${scale}`]?.[0];
    if (!memory || memory.samples.length < 2) continue;
    const used = memory.samples;
    for (const part of ['program', 'web']) {
      const slope = linearSlope(used.map((s) => ({ x: s.page, y: s[part] })));
      const last = memory.samples.at(-1);
      out.push(['8', `memory slope, ${part === 'web' ? 'web process' : 'program'}, ${scale} % (${memory.samples[0][part].toFixed(0)}→${last[part].toFixed(0)} MB at page ${last.page})`,
        `${fixed(slope, 3)} MB/page`, '', '', '< 0.1 MB/page', slope < 0.1 ? 'pass' : 'miss']);
    }
    out.push(['8', `page images the interface held at most, ${scale} %`, String(memory.mostUrls), limit === null ? '' : `2 × window + 1 = ${limit}`,
      '', `≤ ${limit}`, limit !== null && memory.mostUrls <= limit ? 'pass' : 'miss']);
    if (memory.slowTurns) {
      const slow = memory.slowTurns;
      const where = slow.slice(0, 6).map((s) => `page ${s.page} after ${(s.ms / 1000).toFixed(1)} s`).join(', ');
      out.push(['8', `  turns whose page was not on screen 5 s after the key, ${scale} %${slow.length ? ` (${where})` : ''}`,
        String(slow.length), '', '', '0', slow.length === 0 ? 'pass' : 'miss']);
    }
  }
  if (r.coreHeap) {
    const { reading, pages } = r.coreHeap;
    // Growth is what the bar is about: a heap that ends smaller than it began has not grown.
    const growth = reading.at(-1) - reading[0];
    out.push(['8', `core heap across a ${pages}-page reading (massif, ${reading.length} snapshots): ${fixed(Math.min(...reading))}–${fixed(Math.max(...reading))} MB`,
      `${fixed(growth)} MB first→last`, '', '', 'growth < 1 MB', growth < 1 ? 'pass' : 'miss']);
  }
  out.push(...footprintRows(r));
  out.push(...libraryRows(r));
  return out;
}

// Whole-program memory after a reading, every process's PSS summed, against
// the bare window showing the same pages sandboxed alike; what each kind of
// process holds; and the engine's settings tried in the bare window alone.
function footprintRows(r) {
  const program = r.footprint ?? [];
  const bare = r.footprintBare ?? [];
  if (program.length === 0 || bare.length === 0) return [];
  const out = [];
  const mb = (values) => `${withSpread(values, 1)} MB`;
  const kinds = (runs, group) => ['window', 'web', 'network', 'helpers']
    .map((kind) => `${kind} ${fixed(median(runs.map((run) => run[group][kind])), 1)}`).join(', ');
  const count = (runs, group) => runs[0][group].processes.length;
  for (const group of Object.keys(program[0])) {
    const scale = group.replace('pages', '');
    const values = program.map((run) => run[group].total);
    const refs = bare.map((run) => run[group].total);
    const ratio = median(values) / median(refs);
    out.push(['10', `whole-program memory (PSS, every process) after ${program[0][group].turns.length} pages at ${scale} %`,
      mb(values), `bare window holding the same decoded pages (the page shown and the next), sandboxed alike, the program's cache model ${mb(refs)}`,
      fixed(ratio), '≤ 1.15 ×', ratio <= 1.15 ? 'pass' : 'miss']);
    // The plain bare window, with WebKit's defaults, measured beside the idle program (the first of the
    // variants); and the bare window holding the page shown alone, nothing decoded ahead, for information.
    const alone = (r.footprintVariants ?? []).filter((v) => v[group]);
    for (const [variant, label, limit] of [[alone[0], 'the plain bare window (WebKit\'s defaults)', 1.3],
      [alone.find((v) => /nothing decoded ahead/.test(v.label)), 'the bare window holding the page shown alone decoded', null]]) {
      if (!variant) continue;
      const to = median(values) / variant[group].total;
      out.push(['10', `  the same against ${label}, beside the idle program, ${scale} %`, mb(values),
        `bare ${fixed(variant[group].total, 1)} MB`, fixed(to), limit ? `≤ ${limit} ×` : '',
        limit ? (to <= limit ? 'pass' : 'miss') : 'info']);
    }
    // What the held-page budgets allow at the most: the page window's 128 MiB of page bytes (its blobs, held in
    // the network process) and the core's cache of 128 MiB (in the window process), on top of the reading's.
    const budgets = 2 * 128 * 1.048576;
    out.push(['10', `  bound at the held-page budgets' worst case, ${scale} %: the reading's figure + 128 MiB of the page window's`
      + ' page bytes + 128 MiB of the core\'s cache (decoded pages stay two, of the largest page\'s pixels)',
    `≤ ${fixed(median(values) + budgets, 1)} MB`, `bare ${fixed(median(refs), 1)} MB`, fixed((median(values) + budgets) / median(refs)), '', 'info']);
    const own = (runs) => fixed(median(runs.map((run) => run[group].private)), 1);
    out.push(['10', `  by process, ${scale} % (MB, median): program ${kinds(program, group)} (${count(program, group)} processes);` +
      ` bare ${kinds(bare, group)} (${count(bare, group)} processes); pages of their own (private): program ${own(program)},` +
      ` bare ${own(bare)}`, '', '', '', '', 'info']);
    const turns = (runs) => median(runs.flatMap((run) => run[group].turns));
    out.push(['10', `  turn in those readings (median): program ${fixed(turns(program), 1)} ms, bare ${fixed(turns(bare), 1)} ms`,
      '', '', '', '', 'info']);
    const back = program.flatMap((run) => run[group].back ?? []);
    if (back.length > 0) {
      const blank = back.filter((t) => t.blank).length;
      out.push(['10', `  turn back after that reading, the page behind decoded again (median of ${back.length}):` +
        ` ${fixed(median(back.map((t) => t.ms)), 1)} ms; loading line shown in ${blank}`, '', '', '', 'no loading line',
      blank === 0 ? 'pass' : 'miss']);
    }
    // Anonymous mappings of 2 MB resident or more: a decoded page is one of its own in the web process.
    const large = (run, kind) => run[group].processes.filter((p) => p.kind === kind)
      .flatMap((p) => p.mappings?.largeAnonymous ?? []).map((m) => fixed(m, 1)).join(', ') || 'none';
    for (const kind of ['web', 'window']) {
      out.push(['10', `  ${kind} process, anonymous mappings of 2 MB resident or more, ${scale} % (MB): program` +
        ` ${large(program[0], kind)}; bare ${large(bare[0], kind)}`, '', '', '', '', 'info']);
    }
    // The engine's settings, each in the bare window alone, against its defaults measured alike.
    const [defaults, ...variants] = (r.footprintVariants ?? []).filter((v) => v[group]);
    for (const variant of defaults ? variants : []) {
      out.push(['10', `  bare window alone with the ${variant.label}, ${scale} %: ${kinds([variant], group)};` +
        ` private ${fixed(variant[group].private, 1)} against ${fixed(defaults[group].private, 1)};` +
        ` turn ${fixed(turns([variant]), 1)} against ${fixed(turns([defaults]), 1)} ms`,
      `bare ${fixed(variant[group].total, 1)} MB`, `bare, ${defaults.label}, ${fixed(defaults[group].total, 1)} MB`,
      fixed(variant[group].total / defaults[group].total), '', 'info']);
    }
  }
  return out;
}

// A library page of thousands of documents: its first cards and all of them
// after the answer, and the frames while it fills and while it is scrolled,
// against the frames of the idle window in the same batch.
function libraryRows(r) {
  const runs = r.library ?? [];
  if (runs.length === 0) return [];
  const out = [];
  const cards = r.libraryCards ?? 10000;
  const first = runs.map((b) => b.fill.firstCards);
  out.push(['10', `library page of ${cards}: first cards painted, from the answer`, `${withSpread(first)} ms`, '', '',
    '≤ 300 ms', median(first) <= 300 ? 'pass' : 'miss']);
  out.push(['10', `  every card in the document, from the answer`, `${withSpread(runs.map((b) => b.fill.filled), 0)} ms`,
    '', '', '', 'info']);
  const idle = runs.map((b) => percentile(b.idle, 95));
  // A frame is dropped when its interval runs past one and a half of the idle window's.
  const dropped = (frames, b) => frames.filter((f) => f > 1.5 * median(b.idle)).length;
  const frameRow = (figure, pick, bar) => {
    const p95 = runs.map((b) => percentile(pick(b), 95));
    const ratio = median(p95) / median(idle);
    const drops = runs.map((b) => dropped(pick(b), b));
    const total = runs.reduce((n, b) => n + pick(b).length, 0);
    const none = drops.every((d) => d === 0);
    out.push(['10', `${figure}: frame interval p95; frames dropped ${drops.reduce((a, b) => a + b, 0)} of ${total}`,
      `${withSpread(p95)} ms`, `idle ${withSpread(idle)} ms`, fixed(ratio), bar ? '≤ 1.25 ×, none dropped' : '',
      bar ? (ratio <= 1.25 && none ? 'pass' : 'miss') : 'info']);
  };
  // Scrolling the filled page, against the bare window (sandboxed alike) scrolling the same markup the same
  // way in the same batch: the frame interval's p95 and the share of frames dropped, both within 1.25 × the
  // bare window's; a share within one point of the bare
  // window's counts as within, so that one frame more of a handful is not a miss.
  const program = runs.map((b) => percentile(b.scroll, 95));
  if (runs.every((b) => b.bareScroll)) {
    const bare = runs.map((b) => percentile(b.bareScroll, 95));
    const share = (pick, idleOf) => {
      const drops = runs.reduce((n, b) => n + pick(b).filter((f) => f > 1.5 * median(idleOf(b))).length, 0);
      return drops / runs.reduce((n, b) => n + pick(b).length, 0);
    };
    const ratio = median(program) / median(bare);
    // Both sides' frames are told dropped against the bare window's idle frames: the program's idle page
    // draws frames at uneven intervals here (1–16 ms), whose median would count every frame of a steady
    // scroll as dropped.
    const engineIdle = (b) => b.bareIdle ?? b.idle;
    const programShare = share((b) => b.scroll, engineIdle);
    const bareShare = share((b) => b.bareScroll, engineIdle);
    const shareRatio = bareShare > 0 ? programShare / bareShare : (programShare > 0 ? Infinity : 1);
    out.push(['10', `scrolling the filled page, 100 px a frame: frame interval p95, and frames dropped ` +
      `${fixed(programShare * 100, 1)} % against the bare window's ${fixed(bareShare * 100, 1)} % (${fixed(shareRatio)} ×)`,
    `${withSpread(program)} ms`, `bare window, same markup ${withSpread(bare)} ms`, fixed(ratio), '≤ 1.25 ×, drops ≤ 1.25 ×',
    ratio <= 1.25 && (shareRatio <= 1.25 || programShare - bareShare <= 0.01) ? 'pass' : 'miss']);
  }
  frameRow('  scrolling the filled page, 100 px a frame, against the idle window', (b) => b.scroll, false);
  // The same page as static markup in the bare window, and a plain tall page
  // of text there: what the engine itself pays for scrolling.
  for (const [figure, pick] of [['the same page as static markup, bare window', (b) => b.bareScroll],
    ['a plain tall page of text, bare window', (b) => b.plainScroll]]) {
    if (!runs.every(pick)) continue;
    const bare = runs.map((b) => percentile(pick(b), 95));
    const drops = runs.reduce((n, b) => n + dropped(pick(b), b), 0);
    const total = runs.reduce((n, b) => n + pick(b).length, 0);
    out.push(['10', `  ${figure}, scrolled alike: frame interval p95; frames dropped ${drops} of ${total}`,
      `program ${withSpread(program)} ms`, `bare ${withSpread(bare)} ms`, fixed(median(program) / median(bare)), '', 'info']);
  }
  frameRow('  while the page fills, not scrolled', (b) => b.fill.frames, false);
  frameRow('  scrolling from the first cards while the page fills', (b) => b.scrollWhileFilling.frames, false);
  return out;
}

// Where a jump's or an open's time goes: each call the interface made after
// the key, as start→end ms (medians), then the first frame and the end.
function callSteps(records) {
  const calls = new Map();
  for (const record of records) {
    const seen = new Set();
    for (const call of record.calls ?? []) {
      // The first call of each kind, begun before the page reached the screen.
      if (call.start > record.ms || seen.has(call.what)) continue;
      seen.add(call.what);
      const entry = calls.get(call.what) ?? { start: [], end: [] };
      entry.start.push(call.start);
      entry.end.push(call.end);
      calls.set(call.what, entry);
    }
  }
  const parts = [...calls].map(([what, e]) => `${what} ${fixed(median(e.start), 1)}→${fixed(median(e.end), 1)}`);
  if (parts.length === 0) return '';
  const framed = records.filter((record) => record.frames?.length);
  if (framed.length) {
    parts.push(`script ${fixed(median(framed.map((record) => record.script)), 1)}`,
      `${fixed(median(framed.map((record) => record.frames.length)), 0)} frames, the last from ` +
      `${fixed(median(framed.map((record) => record.frames.at(-1))), 1)}`, `end ${fixed(median(framed.map((record) => record.ms)), 1)}`);
  }
  return parts.join(', ');
}

// Reading through the reader over each simulated link (keys pressed in the
// page), against the protocol's floor measured by the bare window in the same
// run. Over a slow link each row names its physical limit: the round trips
// the protocol needs, and the bytes over the rate.
function latencyRows(r) {
  const out = [];
  const pageBytes = (scale) => median(r.pageBytes?.[scale] ?? []);
  // Seeks a turn the window allows at the least: one for every window + 1 pages.
  const leastSeeks = 1 / ((r.window ?? 2) + 1);
  for (const key of Object.keys(r).filter((k) => /^latency\d+(r\d+)?$/.test(k))) {
    const [, rttText, rateText] = key.match(/^latency(\d+)(?:r(\d+))?$/);
    const rtt = Number(rttText);
    const rate = Number(rateText ?? 0);
    const runs = r[key];
    const at = `${rtt} ms round trip${rate ? `, ${rate / 1000} Mbit/s` : ''}`;
    // Milliseconds that `bytes` take over the link, and a limit's text.
    const transfer = (bytes) => (rate ? (bytes * 8) / rate : 0);
    const limit = (trips, bytes) => rate
      ? ` (limit ${fixed(trips, trips % 1 ? 2 : 0)} × ${rtt} ms + ${fixed(bytes / 1000, 0)} KB ÷ ${rate / 1000} Mbit/s = ${fixed(trips * rtt + transfer(bytes), 0)} ms)`
      : '';
    for (const part of ['forward', 'backward', 'rushed']) {
      const reads = runs.map((run) => run[part]).filter(Boolean);
      if (reads.length === 0) continue;
      const turns = reads[0].turns;
      const connections = reads.map((x) => x.connections);
      const what = part === 'rushed' ? 'forward reading, each page turned once on screen' : `${part} reading`;
      out.push(['5', `${what}, ${turns} turns by key, ${at}: connections opened after the open`, connections.join(', '), '', '',
        '0', Math.max(...connections) === 0 ? 'pass' : 'miss']);
      const seeks = reads.map((x) => x.seeks / x.turns);
      const pages = reads.map((x) => x.pages / x.turns);
      const refused = reads.reduce((sum, x) => sum + x.refused, 0);
      const loading = reads.map((x) => x.loading ?? 0).join(', ');
      out.push(['5', `  ${part}, ${at}: seeks and page requests per turn (${reads.map((x) => `${x.seeks}+${x.pages}`).join(', ')}` +
        `${refused ? `, ${refused} refused` : ''}); ${fixed(median(reads.map((x) => x.msPerTurn)), 0)} ms a turn, key to page;` +
        ` turns that showed the loading line: ${loading}`,
      `${fixed(median(seeks))} + ${fixed(median(pages))}`, '', '', '≤ 1 + 1',
      part === 'rushed' ? 'info' : Math.max(...seeks) <= 1 && Math.max(...pages) <= 1 && refused === 0 ? 'pass' : 'miss']);
    }
    const loading = runs.map((run) => run.steady.loading.length);
    const pages = runs.flatMap((run) => run.steady.loading);
    const steadyRate = runs.map((run) => fixed(run.steady.perSecond ?? NaN)).join(', ');
    // The steady reading's bar holds on links up to 20 Mbit/s; below, it shows what the link allows.
    const steadyBar = rtt > 0 && (rate === 0 || rate >= 20000);
    out.push(['9', `steady reading at 2 turns a second (kept ${steadyRate}/s), ${at}: turns that showed the loading line` +
      `${pages.length ? ` (pages ${pages.join(', ')})` : ''}${rate ? `; a page takes ${fixed(transfer(pageBytes(100)), 0)} ms over the link` : ''}`,
    `${loading.join(', ')} of ${runs[0].steady.turns}`, '', '', steadyBar ? '0' : '',
    steadyBar ? (Math.max(...loading) === 0 ? 'pass' : 'miss') : 'info']);
    const jumpRow = (figure, values, refs, bar) => {
      const ratio = median(values) / median(refs);
      out.push(['9', figure, `${withSpread(values)} ms`, `floor ${withSpread(refs)} ms`, fixed(ratio),
        bar ? '≤ 1.3 ×' : '', bar ? (ratio <= 1.3 ? 'pass' : 'miss') : 'info']);
    };
    const floorFar = runs.flatMap((run) => run.floor.far);
    jumpRow(`far jump, neighbours settled, ${at}${limit(2, pageBytes(100))}`, runs.flatMap((run) => run.far.map((f) => f.ms)), floorFar, true);
    const farSteps = callSteps(runs.flatMap((run) => run.far));
    if (farSteps) out.push(['9', `  far jump, ${at}: from the key (ms, median): ${farSteps}`, '', '', '', '', 'info']);
    jumpRow(`  far jump while a neighbour fetch is in flight, ${at}`, runs.flatMap((run) => run.farInFlight.map((f) => f.ms)), floorFar, false);
    const open = runs.flatMap((run) => run.open);
    // A fresh connection with its TLS session resumed: TCP, TLS, the open, the page.
    jumpRow(`open to the first page painted, from the Open button, ${at}${limit(4, pageBytes(100))}`, open,
      runs.flatMap((run) => run.floor.open), true);
    const openSteps = callSteps(runs.flatMap((run) => run.openSteps ?? []));
    if (openSteps) out.push(['9', `  open, ${at}: from the click (ms, median): ${openSteps}`, '', '', '', '', 'info']);
    const warm = runs.flatMap((run) => run.floor.openWarm ?? []);
    if (warm.length) jumpRow('  the same open against a floor on the warm connection', open, warm, false);

    // Skimming: each page turned as soon as it shows, against one request at a
    // time (a page within the window, and the seeks the window needs at the least).
    // The keys in the page itself make the bar's figure; the driver's keys, each with its own round trip and
    // looks at the screen, stay as information.
    const skim = runs.map((run) => run.skim?.msPerTurn).filter(Number.isFinite);
    const rushed = runs.map((run) => run.rushed?.msPerTurn).filter(Number.isFinite);
    const floorPage = runs.flatMap((run) => run.floor.page ?? []);
    const floorSeek = runs.flatMap((run) => run.floor.seek ?? []);
    if (floorPage.length && floorSeek.length) {
      const oneAtATime = median(floorPage) + leastSeeks * median(floorSeek);
      const against = ` against one request at a time (a page ${fixed(median(floorPage), 0)} ms + ${fixed(leastSeeks)}`
        + ` seek of ${fixed(median(floorSeek), 0)} ms)`;
      if (skim.length) {
        const ratio = median(skim) / oneAtATime;
        const loading = runs.reduce((sum, run) => sum + (run.skim?.loading ?? 0), 0);
        out.push(['9', `skimming, each page turned once on screen (keys in the page; turns that showed the loading line: ${loading}), ${at}: ms a page${against}`
          + limit(1 + leastSeeks, pageBytes(100)),
        `${withSpread(skim, 0)} ms`, `${fixed(oneAtATime, 0)} ms`, fixed(ratio), '≤ 1.2 ×', ratio <= 1.2 ? 'pass' : 'miss']);
      }
      if (rushed.length) {
        out.push(['9', `  the same skimming with the driver's keys, ${at}: ms a page${against}`,
          `${withSpread(rushed, 0)} ms`, `${fixed(oneAtATime, 0)} ms`, fixed(median(rushed) / oneAtATime), '', 'info']);
      }
    }
    const rushed300 = runs.map((run) => run.rushed300?.msPerTurn).filter(Number.isFinite);
    if (rate && rushed300.length) {
      const bytes = pageBytes(300);
      const linkAllows = (rate * 1000) / (bytes * 8);
      const oneAtATime = 1000 / (rtt + transfer(bytes));
      out.push(['9', `skimming at 300 %, ${at}: pages a second the reader achieves; the link allows ${fixed(linkAllows, 1)}` +
        ` (${fixed(bytes / 1000, 0)} KB a page), one request at a time ${fixed(oneAtATime, 1)} (${rtt} ms + ${fixed(transfer(bytes), 0)} ms)`,
      `${withSpread(rushed300.map((ms) => 1000 / ms), 1)} /s`, '', '', '', 'info']);
    }
  }
  return out;
}

export function formatTable(results, options) {
  const header = ['bar', 'figure', 'program: median [min–max]', 'reference', 'ratio', 'bar', 'result'];
  const body = rows(results, options);
  const lines = [header, header.map(() => '---'), ...body].map((cells) => `| ${cells.join(' | ')} |`);
  return `${lines.join('\n')}\n`;
}
