// The core's heap while it reads a long document end to end: the page
// delivery benchmark (dispatcher, page cache, HTTPS on loopback) under
// valgrind's massif, and the heap of its snapshots across the reading.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { tempDir } from '../../e2e/lib/temp-dir.mjs';

export function coreHeap(executable, pages) {
  const out = path.join(tempDir('inkwarden-massif-'), 'massif.out');
  return new Promise((resolve, reject) => {
    // One timing round, window 2, then a reading of `pages` pages: most of the run.
    execFile('valgrind', ['--tool=massif', '--time-unit=ms', `--massif-out-file=${out}`, executable, '1', '2', String(pages)],
      { timeout: 1800000, maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
        if (error) {
          reject(new Error(`massif: ${error.message} ${stderr.slice(-2000)}`));
          return;
        }
        const heap = [...fs.readFileSync(out, 'utf8').matchAll(/mem_heap_B=(\d+)/g)].map((m) => Number(m[1]) / 1e6);
        const reading = heap.slice(Math.floor(heap.length * 0.2));
        resolve({ pages, reading, output: stdout });
      });
  });
}
