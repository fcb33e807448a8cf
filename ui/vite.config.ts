import { defineConfig } from 'vitest/config';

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
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
