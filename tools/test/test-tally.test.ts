// The run's count on small fixture files: every way a file can fail is counted as a failure,
// skips and to-dos are listed by name and never pass, and the last line reads back.
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { run } from 'node:test';
import { describe, it } from 'node:test';

import { parseResultLine, TestTally } from './test-tally.mjs';

async function tally(fixture: string): Promise<TestTally> {
  // The fixture runs as a run of its own, not as a part of this one: its process must not take
  // itself for a child of this test's runner.
  delete process.env['NODE_TEST_CONTEXT'];
  const result = new TestTally();
  for await (const event of run({ files: [resolve('tools/test/fixtures', fixture)] })) result.add(event);
  return result;
}

describe('the test count', () => {
  const cases = [
    { fixture: 'suite-after-fails.mjs', passed: 1, failed: 1, skipped: [], todo: [] },
    // The registered test is cancelled with its suite, and the suite fails of its own.
    { fixture: 'suite-body-throws.mjs', passed: 0, failed: 2, skipped: [], todo: [] },
    {
      fixture: 'skips-and-todos.mjs',
      passed: 1,
      failed: 1,
      skipped: ['not today', 'skipped alone: no device'],
      todo: ['later, passing', 'later, failing: not built'],
    },
    { fixture: 'registers-nothing.mjs', passed: 0, failed: 1, skipped: [], todo: [] },
  ];
  for (const { fixture, ...expected } of cases) {
    it(fixture, async () => {
      const { passed, failed, skipped, todo } = await tally(fixture);
      assert.deepEqual({ passed, failed, skipped, todo }, expected);
    });
  }

  it('names what failed outside a test', async () => {
    assert.match((await tally('suite-after-fails.mjs')).failures.join('\n'), /closes badly.*hookFailed/);
    assert.match((await tally('registers-nothing.mjs')).failures.join('\n'), /registers-nothing\.mjs: registers no test/);
  });
});

describe('the last line', () => {
  it('reads back the counts of the last RESULT line', () => {
    const tallyOf = new TestTally();
    tallyOf.passed = 7;
    tallyOf.failed = 2;
    tallyOf.skipped.push('a', 'b', 'c');
    const output = `RESULT 1 0 0\n# noise\n${tallyOf.resultLine()}\nTIME 1.0 s\n`;
    assert.deepEqual(parseResultLine(output), { passed: 7, failed: 2, skipped: 3 });
  });

  it('is missing from a run that did not finish, or from the older two-number form', () => {
    for (const output of ['', 'RESULT 3 0\n', 'RESULT 3 0 0 extra\n', 'ok RESULT 3 0 0\n']) {
      assert.equal(parseResultLine(output), null, JSON.stringify(output));
    }
  });
});
