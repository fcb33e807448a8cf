// Reading the core's heap (part `heap`): massif over the core reading the long
// document through the dispatcher.
import fs from 'node:fs';
import path from 'node:path';
import { coreHeap } from '../heap.mjs';
import { buildDir, log } from '../settings.mjs';

export default async function heap({ results }) {
  const pagesBench = path.join(buildDir, 'app', 'bench', 'inkwarden-bench-pages');
  if (!fs.existsSync(pagesBench)) return;
  // Valgrind runs it some fifty times slower: a few hundred pages show a trend.
  log('core heap under massif over a 300-page reading');
  const heap = await coreHeap(pagesBench, 300);
  results.coreHeap = { pages: heap.pages, reading: heap.reading };
}
