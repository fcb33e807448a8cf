// Runs the benchmarks of the program against their references in one private
// desktop session and prints one table. Started by scripts/bench.sh. Each part
// is one file of parts/, run in the order below (INKWARDEN_BENCH_PARTS picks).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { tempDir } from '../../e2e/lib/temp-dir.mjs';
import { referenceDevice, startServer } from './demo-server.mjs';
import footprint from './parts/footprint.mjs';
import heap from './parts/heap.mjs';
import latency from './parts/latency.mjs';
import library from './parts/library.mjs';
import memory from './parts/memory.mjs';
import server from './parts/server.mjs';
import start, { startSignedIn } from './parts/start.mjs';
import turns from './parts/turns.mjs';
import { startProxy } from './proxy.mjs';
import { session, signIn } from './reader.mjs';
import { batches, links, log, port } from './settings.mjs';
import { formatTable } from './stats.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The parts in the order they run: the cold start before the program is
// started for the others, and signed in once it has ended; the core's heap
// after it has ended.
const beforeSignIn = { start };
const signedIn = { footprint, turns, latency, server, memory, library };
const afterProgram = { start: startSignedIn, heap };
const known = Object.keys({ ...beforeSignIn, ...signedIn, ...afterProgram });
const parts = new Set((process.env.INKWARDEN_BENCH_PARTS || known.join(',')).split(','));
for (const part of parts) {
  if (!known.includes(part)) throw new Error(`unknown benchmark part ${part} (known: ${known.join(', ')})`);
}
const runParts = async (group, context) => {
  for (const [name, part] of Object.entries(group)) {
    if (parts.has(name)) await part(context);
  }
};

async function main() {
  const proxy = await startProxy(port, port + 1);
  const work = tempDir('inkwarden-bench-');
  for (const name of ['reference.html', 'bare.css', 'bare.js', 'measure.js', 'start.html', 'floor.js', 'scroll.js', 'footprint.js']) {
    fs.copyFileSync(path.join(here, '..', 'page', name), path.join(work, name));
  }
  const results = {};
  // What every part is handed: the library part replaces `server` with one serving a long library.
  const context = {
    proxy, server: await startServer(), work, results,
    add: (key, value) => (results[key] ??= []).push(value),
    // A page image's file in `work`.
    name: (scale, page) => `p${Math.round(scale * 100)}-${page}.webp`,
  };
  const { name } = context;
  try {
    log('reference device and page images');
    const reference = await referenceDevice();
    const held = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12];
    const farPages = [120, 300, 480, 660, 840].filter((p) => p < reference.pageCount);
    Object.assign(context, { reference, held, farPages });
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
    // The page sizes the slow links' limits are figured from.
    const sizes = (scale) => held.map((p) => fs.statSync(path.join(work, name(scale, p))).size);
    results.pageBytes = { 100: sizes(1), 300: sizes(3) };

    await runParts(beforeSignIn, context);
    log('sign-in');
    const driver = await signIn();
    await runParts(signedIn, context);
    await session.delete();
    driver.stop();
    results.window = reference.window;
    await runParts(afterProgram, context);
  } finally {
    await context.server.stop();
    proxy.close();
    fs.writeFileSync(process.env.INKWARDEN_BENCH_RAW || path.join(work, 'raw.json'), JSON.stringify(results, null, 1));
  }
  process.stdout.write(formatTable(results, { batches }));
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
