// The resident memory of a process and every process below it (the program,
// and WebKit's network and web processes and their sandbox), read from /proc.
import fs from 'node:fs';
import { descendants } from './processes.mjs';

/** Resident bytes now (VmRSS) and at their peak (VmHWM), summed over the process and its descendants, and per process. */
export function memoryOf(pid) {
  const fields = { VmRSS: 0, VmHWM: 0 };
  const each = [];
  for (const process of [pid, ...descendants(pid)]) {
    try {
      const status = fs.readFileSync(`/proc/${process}/status`, 'utf8');
      const of = (name) => Number(status.match(new RegExp(`${name}:\\s+(\\d+) kB`))?.[1] ?? 0) * 1024;
      fields.VmRSS += of('VmRSS');
      fields.VmHWM += of('VmHWM');
      each.push({ pid: process, name: status.match(/^Name:\s+(.*)$/m)?.[1] ?? '?', rss: of('VmRSS'), peak: of('VmHWM') });
    } catch {
      // ended meanwhile
    }
  }
  return { rss: fields.VmRSS, peak: fields.VmHWM, each };
}

export const mib = (bytes) => `${(bytes / 1048576).toFixed(0)} MiB`;

const MiB = 1024 * 1024;
// The bounds that add up to what the program may hold of what a server sends.
// The core's page cache (max_cached_bytes, core/src/session/page_cache.hpp).
export const coreCacheBudget = 128 * MiB;
// The largest page answer the core reads (max_page_answer_size, core/src/client/endpoints.hpp).
export const pageAnswerCap = 64 * MiB;
// The page images the interface holds (HELD_BYTES_BUDGET, ui/src/reader/pageImages.ts).
export const interfaceHeldBudget = 128 * MiB;
// What the program and WebKit take besides those bytes: 460-480 MiB measured
// with a page of the demo server shown and 16 neighbours around it held and
// decoded (at rest, with one page, about 300 MiB), what the allocators keep of
// what was freed, and the 256 MiB the address sanitizer holds back of what the
// program frees (its quarantine), when the hostile run uses that build.
export const restMargin = 768 * MiB;
// The most the whole program may hold, whatever the server sends: the core's
// cache, one page answer being read and its copy on the way to the page, the
// interface's held images counted twice (made in the web process, and their
// bytes kept by the network process that holds a blob's data), and the margin.
export const memoryBound = coreCacheBudget + 2 * pageAnswerCap + 2 * interfaceHeldBudget + restMargin;
