// The count behind a test run's last line: node's test runner reports events per test and per
// suite, and this turns them into passed, failed, skipped and to-do entries. A failure anywhere
// counts: a test, a suite whose hook or body failed (a suite that failed only through its
// tests adds nothing of its own), and a file that registered no test at all. Skipped tests and
// suites are listed by name with their reason; to-do tests are listed apart, neither passed nor
// failed, whatever their outcome.

const failureOfItsOwn = (data) => data.details?.error?.failureType !== 'subtestsFailed';
const reason = (flag) => (typeof flag === 'string' ? `: ${flag}` : '');

export class TestTally {
  passed = 0;
  failed = 0;
  /** @type {string[]} skipped tests and suites, "name" or "name: reason" */
  skipped = [];
  /** @type {string[]} to-do tests, "name" or "name: reason" */
  todo = [];
  /** @type {string[]} the files (or suites) that failed on their own, by name, for the summary */
  failures = [];

  /** Takes one event of node's test stream (`{ type, data }`). */
  add({ type, data }) {
    if (type !== 'test:pass' && type !== 'test:fail') return;
    const isSuite = data.details?.type === 'suite';
    if (data.todo) {
      this.todo.push(`${data.name}${reason(data.todo)}`);
    } else if (data.skip) {
      this.skipped.push(`${data.name}${reason(data.skip)}`);
    } else if (type === 'test:fail') {
      if (isSuite && !failureOfItsOwn(data)) return;
      this.failed += 1;
      if (isSuite) this.failures.push(`suite "${data.name}": ${data.details?.error?.failureType ?? 'failed'}`);
    } else if (!isSuite && data.nesting === 0 && data.file && data.name === data.file) {
      // The runner reports a file as a passing test of its own only when it registered none.
      this.failed += 1;
      this.failures.push(`${data.file}: registers no test`);
    } else if (!isSuite) {
      this.passed += 1;
    }
  }

  /** The run's last line, which ./test and the figures read back (see `parseResultLine`). */
  resultLine() {
    return `RESULT ${this.passed} ${this.failed} ${this.skipped.length}`;
  }
}

/** The counts of a run's output, from its last "RESULT passed failed skipped" line; null when
 * the run never printed one (it did not finish). */
export function parseResultLine(output) {
  const lines = [...output.matchAll(/^RESULT (\d+) (\d+) (\d+)$/gm)];
  const last = lines.at(-1);
  if (!last) return null;
  const [passed, failed, skipped] = last.slice(1).map(Number);
  return { passed, failed, skipped };
}
