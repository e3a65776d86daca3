// Bundles and runs the TypeScript tests of one suite with node's test runner, printing the
// usual report and a last line "RESULT <passed> <failed>" for the ./test summary.
//   unit: client/**/*.test.ts, run in parallel     e2e: e2e/**/*.test.ts, one file at a time
// An optional second argument keeps only the test files whose path contains it.
import { readdirSync, rmSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';

import * as esbuild from 'esbuild';

const [suite, only] = process.argv.slice(2);
const suites = { unit: 'client', e2e: 'e2e' };
if (!(suite in suites)) {
  console.error('usage: node-tests.mjs unit|e2e');
  process.exit(2);
}
const root = resolve(import.meta.dirname, '../..');
const source = join(root, suites[suite]);
const outdir = join(root, 'build', only ? `${suite}-tests-${only.replace(/\W/g, '_')}` : `${suite}-tests`);

const findTests = (dir) =>
  readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) return findTests(full);
    return entry.name.endsWith('.test.ts') ? [full] : [];
  });

// Figures (files named *-figures.test.ts) measure rather than test: they run when named, e.g.
// `node tools/test/node-tests.mjs e2e figures`, not in the whole suite.
const entries = findTests(source).filter((file) =>
  only ? file.includes(only) : !file.endsWith('-figures.test.ts'),
);
rmSync(outdir, { recursive: true, force: true });
if (entries.length) {
  await esbuild.build({
    entryPoints: entries,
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
const files = entries.map((file) => join(outdir, relative(source, file)).replace(/\.ts$/, '.mjs'));

let passed = 0;
let failed = 0;
const stream = run({ files, concurrency: suite === "unit" ? 2 : 1, timeout: 900_000 });
// A skipped test passes nothing: it is left out of the count.
stream.on('test:pass', (event) => {
  if (event.details?.type !== 'suite' && !event.skip) passed += 1;
});
stream.on('test:fail', (event) => {
  if (event.details?.type !== 'suite') failed += 1;
});
const report = stream.compose(spec);
report.pipe(process.stdout);
await new Promise((done) => report.on('end', done));
console.log(`RESULT ${passed} ${failed}`);
process.exitCode = failed ? 1 : 0;
