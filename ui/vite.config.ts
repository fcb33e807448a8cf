import { readFileSync } from 'node:fs';
import process from 'node:process';
import { defineConfig } from 'vitest/config';
import { unsupportedNodeMessage } from './tooling/node-engines';

// Vite and Vitest both read this file first: a Node.js the tools do not
// support stops here with one sentence.
const manifest = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as {
  engines: { node: string };
};
const unsupported = unsupportedNodeMessage(process.versions.node, manifest.engines.node);
if (unsupported) {
  console.error(unsupported);
  process.exit(1);
}

export default defineConfig({
  // The shell serves the page from its own scheme, so every asset path stays relative.
  base: './',
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    // One script, one style sheet: the shell embeds exactly these files.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
  test: {
    environment: 'happy-dom',
    globals: true,
    setupFiles: ['./src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}', 'tooling/**/*.test.ts'],
  },
});
