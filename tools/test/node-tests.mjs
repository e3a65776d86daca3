// Bundles and runs the TypeScript tests of one suite with node's test runner, printing the
// usual report, a line "SKIPPED <test>" per skipped test or suite, "TODO <test>" per to-do test,
// "FAILED <what>" per failure outside a test, and a last line "RESULT <passed> <failed> <skipped>"
// for the ./test summary (counted by test-tally.mjs).
//   unit: client/**/*.test.ts and tools/test/*.test.ts, run in parallel
//   e2e: e2e/**/*.test.ts, one file at a time, all in one shared browser (e2e/harness.ts);
//        a line "TIME <seconds> s (tests <seconds> s) <file>" per file before the result
//   firefox: e2e/firefox/**/*.test.ts, the same in Firefox ESR (and Chromium where a test pairs them)
//   webkit: e2e/webkit/**/*.test.ts, a smoke run in WebKitGTK, on demand (see the README)
// An optional second argument keeps only the test files whose path contains it.
import { readdirSync, rmSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';

import * as esbuild from 'esbuild';

import { TestTally } from './test-tally.mjs';

const [suite, only] = process.argv.slice(2);
const suites = { unit: ['client', 'tools/test'], e2e: ['e2e'], firefox: ['e2e/firefox'], webkit: ['e2e/webkit'] };
if (!(suite in suites)) {
  console.error('usage: node-tests.mjs unit|e2e|firefox|webkit');
  process.exit(2);
}
const root = resolve(import.meta.dirname, '../..');
const sources = suites[suite].map((dir) => join(root, dir));
const outdir = join(root, 'build', only ? `${suite}-tests-${only.replace(/\W/g, '_')}` : `${suite}-tests`);

// The other engines' sets are suites of their own, not part of the Chromium one.
const otherEngines = suite === 'e2e' ? ['firefox', 'webkit'].map((dir) => join(root, 'e2e', dir)) : [];
const findTests = (dir) =>
  readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) return otherEngines.includes(full) ? [] : findTests(full);
    return entry.name.endsWith('.test.ts') ? [full] : [];
  });
const source = suites[suite].length === 1 ? sources[0] : root;

// Figures (files named *-figures.test.ts) measure rather than test: they run when named, e.g.
// `node tools/test/node-tests.mjs e2e figures`, not in the whole suite.
const entries = sources.flatMap(findTests).filter((file) =>
  only ? file.includes(only) : !file.endsWith('-figures.test.ts'),
);
rmSync(outdir, { recursive: true, force: true });
// The browser tests' harness is bundled too: the runner starts their shared browser with it.
const harness = join(source, 'harness.ts');
const sharesBrowser = suite === 'e2e' && entries.length > 0;
if (entries.length) {
  await esbuild.build({
    entryPoints: sharesBrowser ? [...entries, harness] : entries,
    outbase: source,
    outdir,
    outExtension: { '.js': '.mjs' },
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: 'node20',
    packages: 'external',
    sourcemap: 'inline',
    logLevel: 'warning',
  });
}
const built = (file) => join(outdir, relative(source, file)).replace(/\.ts$/, '.mjs');
const files = entries.map(built);
const harnessModule = sharesBrowser ? await import(pathToFileURL(built(harness)).href) : null;
const sharedBrowser = harnessModule ? await harnessModule.shareBrowser() : null;

const tally = new TestTally();
const stream = run({ files, concurrency: suite === 'unit' ? 2 : 1, timeout: 900_000 });
stream.on('test:pass', (data) => tally.add({ type: 'test:pass', data }));
stream.on('test:fail', (data) => tally.add({ type: 'test:fail', data }));
// Wall time per file: files run one after another, so a file lasts from its start to the next
// file's start (its hooks and process included). Beside it the time its tests took.
const fileTimes = [];
stream.on('test:dequeue', (event) => {
  if (event.name !== event.file) return;
  const now = performance.now();
  const previous = fileTimes.at(-1);
  if (previous) previous.seconds = (now - previous.start) / 1000;
  fileTimes.push({ file: event.file, start: now, seconds: 0, tests: 0 });
});
const countTime = (event) => {
  const entry = fileTimes.at(-1);
  if (event.nesting === 0 && entry && event.file === entry.file) entry.tests += (event.details?.duration_ms ?? 0) / 1000;
};
stream.on('test:pass', countTime);
stream.on('test:fail', countTime);
const report = stream.compose(spec);
report.pipe(process.stdout);
await new Promise((done) => report.on('end', done));
await sharedBrowser?.close();
const last = fileTimes.at(-1);
if (last) last.seconds = (performance.now() - last.start) / 1000;
if (suite !== 'unit') {
  for (const { file, seconds, tests } of fileTimes) {
    console.log(`TIME ${seconds.toFixed(1)} s (tests ${tests.toFixed(1)} s) ${relative(outdir, file)}`);
  }
}
for (const what of tally.failures) console.log(`FAILED ${what}`);
for (const name of tally.skipped) console.log(`SKIPPED ${name}`);
for (const name of tally.todo) console.log(`TODO ${name}`);
// No file at all is a run that tested nothing (a filter that matched none, or a moved folder).
if (entries.length === 0) {
  console.log(`FAILED no test file${only ? ` matches "${only}"` : ''}`);
  tally.failed += 1;
}
console.log(tally.resultLine());
process.exitCode = tally.failed ? 1 : 0;
