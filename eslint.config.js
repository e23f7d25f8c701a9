// ESLint's recommended rules over the client (browser modules and the workbook's worker) and over the scripts,
// tests and benchmarks that run under node. Tests and benchmarks that drive a browser hand functions to
// page.evaluate, which run in the page: those files know the browser's names too.
import js from '@eslint/js';
import globals from 'globals';

// The letters \u09df, \u09dc and \u09dd written as a letter and the nukta sign (\u09af, \u09a1, \u09a2, then \u09bc):
// they look like the single letters the program stores and compares with, but are not equal to them.
const SPLIT_LETTER = '[\\u09a1\\u09a2\\u09af]\\u09bc';
const SPLIT_MESSAGE = 'Spell \\u09df, \\u09dc and \\u09dd as single letters, as stored farms and the page do.';

export default [
  { ignores: ['build/', 'build-*/', 'node_modules/'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    // Leaving a field out by destructuring the rest (`({ image, ...entry }) => entry`) is how a copy drops one.
    rules: { 'no-unused-vars': ['error', { ignoreRestSiblings: true }] },
  },
  { files: ['client/**/*.js'], languageOptions: { globals: globals.browser } },
  {
    // The client's texts, and the texts that tests and benchmarks look for on its pages.
    files: ['client/**/*.js', 'tests/**', 'bench/**'],
    rules: {
      'no-restricted-syntax': [
        'error',
        { selector: `Literal[value=/${SPLIT_LETTER}/]`, message: SPLIT_MESSAGE },
        { selector: `TemplateElement[value.cooked=/${SPLIT_LETTER}/]`, message: SPLIT_MESSAGE },
      ],
    },
  },
  { files: ['client/xlsx-worker.js'], languageOptions: { globals: globals.worker } },
  { files: ['**/*.mjs', 'tests/**/*.js', 'eslint.config.js'], languageOptions: { globals: globals.node } },
  {
    files: ['tests/browser/**', 'tests/integration/full-disk.test.mjs', 'bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
