// The bare window (reference/bare_window.cpp) on one of the benchmark's pages:
// the last line it prints, its figures.
import { execFile } from 'node:child_process';
import { bin } from './settings.mjs';

export function runBare(dir, page, flags = []) {
  return new Promise((resolve, reject) => {
    execFile(bin('inkwarden-bench-bare'), [...flags, dir, page], { timeout: 180000 }, (error, stdout, stderr) => {
      const line = stdout.trim().split('\n').pop();
      if (error || !line) reject(new Error(`bare window: ${error?.message} ${stderr}`));
      else resolve(JSON.parse(line));
    });
  });
}
