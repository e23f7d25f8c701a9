// ESLint's recommended rules over the client (browser modules and the workbook's worker) and over the scripts,
// tests and benchmarks that run under node. Tests and benchmarks that drive a browser hand functions to
// page.evaluate, which run in the page: those files know the browser's names too.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build/', 'build-*/', 'node_modules/'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    // Leaving a field out by destructuring the rest (`({ image, ...entry }) => entry`) is how a copy drops one.
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  { files: ['client/**/*.js'], languageOptions: { globals: globals.browser } },
  { files: ['client/xlsx-worker.js'], languageOptions: { globals: globals.worker } },
  { files: ['**/*.mjs', 'tests/**/*.js', 'eslint.config.js'], languageOptions: { globals: globals.node } },
  {
    files: ['tests/browser/**', 'tests/integration/full-disk.test.mjs', 'bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
