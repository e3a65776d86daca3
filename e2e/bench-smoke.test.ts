// The figures command on a token setting: every part of the report runs against the real builds,
// the real host and the browser, and the report has the shape its readers expect. Its numbers
// mean nothing at this setting and are not checked, except that both builds played alike.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { promisify } from 'node:util';

const positive = (value: unknown): boolean => typeof value === 'number' && Number.isFinite(value) && value > 0;

test('the figures report runs and has its shape', async () => {
  const { stdout } = await promisify(execFile)(process.execPath, ['tools/bench/report.mjs', '--smoke'], {
    maxBuffer: 64 << 20,
    timeout: 600_000,
  });
  const report = JSON.parse(stdout);
  assert.deepEqual(report, JSON.parse(readFileSync('build/figures/bench-smoke.json', 'utf8')));

  const { summary, simulation, browser, webRoot, hub } = report;
  for (const key of ['worstWasmRatio', 'worstFps', 'readyMsReload', 'webRootBytes']) {
    assert.ok(positive(summary[key]), `summary.${key} = ${summary[key]}`);
  }
  assert.equal(summary.sameMatchesNativeWasm, true, 'the native and WebAssembly runners played the same matches');
  assert.ok(Object.keys(simulation).length >= 6, 'every simulation scene');
  for (const [name, scene] of Object.entries<Record<string, unknown>>(simulation)) {
    assert.ok(positive(scene['nativeTicksPerCpuSecond']) && positive(scene['wasmTicksPerCpuSecond']), name);
  }
  const scenes = Object.entries<Record<string, unknown>>(browser.scenes);
  assert.ok(scenes.length >= 4, 'the browser scenes');
  for (const [name, scene] of scenes) assert.ok(positive(scene['fps']), `${name}.fps`);
  assert.ok(browser.busiest.length >= 1, 'the busiest scene is found by name');
  assert.ok(positive(webRoot.files) && positive(webRoot.bytes));
  assert.ok(positive(hub.pollsPerSecond), `hub.pollsPerSecond = ${hub.pollsPerSecond}`);
  assert.equal(hub.errors, 0, 'the hub answered every poll');
});
