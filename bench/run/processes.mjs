// The processes of a running program, from /proc.
import fs from 'node:fs';
import { descendants } from '../../e2e/lib/processes.mjs';

// Every process of a program: its pid and all below it, with their names.
export function processTree(pid) {
  const nameOf = (p) => {
    try {
      return fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
    } catch {
      return '?'; // Gone meanwhile.
    }
  };
  return [pid, ...descendants(pid)].map((p) => ({ pid: p, name: nameOf(p) }));
}

