// The benchmark's settings, from the environment scripts/bench.sh sets up.
import path from 'node:path';

export const buildDir = process.env.INKWARDEN_BUILD_DIR;
export const port = Number(process.env.INKWARDEN_BENCH_PORT);
export const batches = Number(process.env.INKWARDEN_BENCH_BATCHES || 5);
// The held turns' variants to run (part `turns`), comma-separated; all of them unless set.
export const variantNames = process.env.INKWARDEN_BENCH_VARIANTS ? process.env.INKWARDEN_BENCH_VARIANTS.split(',') : null;
export const documentPages = 1000;
export const readPages = Math.min(documentPages, Number(process.env.INKWARDEN_BENCH_READ_PAGES || documentPages));
export const program = path.join(buildDir, 'bin', 'inkwarden');
export const bin = (name) => path.join(buildDir, 'bin', name);
export const caDir = path.join(buildDir, 'test-ca');
export const base = `https://127.0.0.1:${port}`;
export const log = (line) => process.stderr.write(`${line}\n`);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Links the proxy simulates for the reading figures: a round trip in ms, and
// after an @ a rate in kbit/s that every connection shares (none: loopback's).
export const links = (process.env.INKWARDEN_BENCH_LINKS || '0,50,150,150@20000,150@8000').split(',').map((link) => {
  const [rtt, rate = '0'] = link.split('@');
  return { rtt: Number(rtt), rate: Number(rate) };
});

