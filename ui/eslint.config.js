import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// What the interface may import: Preact and its own files under src, so that what ships holds no Node or
// native module and nothing from outside the interface; tests may also import their tools. Only the bridge's
// transport talks to the core.
const TEST_TOOLS = '|vitest$|@testing-library/[a-z-]+(/|$)';
const CORE_TALK = 'only ui/src/bridge/transport.ts talks to the core';

/** The rules for a file `depth` folders below src (1 for src/main.tsx). */
function importRules({ depth, tools = '', talksToCore = false }) {
  const foreign = `^(?!\\.{1,2}/|preact(/[a-z-]+)?$${tools})`;
  const leaving = `^(\\.\\./){${depth}}`;
  const message = 'the interface imports only Preact and its own files under ui/src';
  return {
    'no-restricted-imports': ['error', { patterns: [{ regex: foreign, message }, { regex: leaving, message }] }],
    'no-restricted-syntax': [
      'error',
      { selector: `ImportExpression > Literal[value=/${`${foreign}|${leaving}`.replaceAll('/', '\\/')}/]`, message },
      ...(talksToCore
        ? []
        : [
            { selector: "MemberExpression[property.name='messageHandlers']", message: CORE_TALK },
            { selector: 'Literal[value=/ipc:\\/\\//]', message: CORE_TALK },
            { selector: 'TemplateElement[value.raw=/ipc:\\/\\//]', message: CORE_TALK },
          ]),
    ],
  };
}

/** Files exactly `depth` folders below src whose names end in `tail`. */
const at = (depth, tail) => `src/${'*/'.repeat(depth - 1)}${tail}`;
const DEPTHS = [1, 2, 3];

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['src/**/*.test.{ts,tsx}', 'src/test/**', 'tooling/**'],
    languageOptions: { globals: { ...globals.browser, ...globals.node, ...globals.vitest } },
    rules: { '@typescript-eslint/no-non-null-assertion': 'off' },
  },
  // One block each, since a rule's options in a later block replace those of an earlier one.
  ...DEPTHS.map((depth) => ({ files: [at(depth, '*.{ts,tsx}')], rules: importRules({ depth }) })),
  ...DEPTHS.map((depth) => ({
    files: [at(depth, '*.test.{ts,tsx}')],
    rules: importRules({ depth, tools: TEST_TOOLS, talksToCore: true }),
  })),
  { files: ['src/test/*.{ts,tsx}'], rules: importRules({ depth: 2, tools: TEST_TOOLS, talksToCore: true }) },
  { files: ['src/bridge/transport.ts'], rules: importRules({ depth: 2, talksToCore: true }) },
);
