// The browser figures: the frame-figures test of the browser suite in headless Chromium against
// the real host (frames shown per second, frame intervals, core and executor milliseconds,
// commands per frame, per scene; page readiness on a first load and on a reload, the median of
// nine rounds), read back from the file it writes, at every window of `BenchWindows` (from a
// laptop's to a 4K screen's, and a high-density laptop's at device pixel ratio 2).
// BELVANE_FIGURE_SECONDS, BELVANE_FIGURE_SIZES, BELVANE_FIGURE_MAX_SCALE and
// BELVANE_READY_ROUNDS pass through to it.
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';

import { parseResultLine } from '../test/test-tally.mjs';

export const BenchWindows = '1280x720,1920x1080,2560x1440,3840x2160,1440x900@2';

export function browserFigures({ root, seconds, readyRounds = 9, windows = BenchWindows }) {
  const file = join(root, 'build/figures/frames.json');
  rmSync(file, { force: true });
  const env = {
    ...process.env,
    BELVANE_FIGURE_SECONDS: process.env['BELVANE_FIGURE_SECONDS'] ?? String(seconds),
    BELVANE_READY_ROUNDS: process.env['BELVANE_READY_ROUNDS'] ?? String(readyRounds),
    BELVANE_FIGURE_SIZES: process.env['BELVANE_FIGURE_SIZES'] ?? windows,
  };
  // A run of its own even when a test started this (the smoke run of ./test): a process that
  // takes itself for a test runner's child runs no files.
  delete env.NODE_TEST_CONTEXT;
  const done = spawnSync(process.execPath, ['tools/test/node-tests.mjs', 'e2e', 'frame-figures'], {
    cwd: root,
    env,
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
    maxBuffer: 64 << 20,
  });
  const result = parseResultLine(done.stdout);
  if (!result || result.failed > 0 || result.passed === 0) {
    throw new Error(`the frame figures failed:\n${done.stdout}`);
  }
  const frames = JSON.parse(readFileSync(file, 'utf8'));
  const scenes = Object.fromEntries(
    Object.entries(frames).filter(([, value]) => typeof value === 'object' && value && 'fps' in value),
  );
  const readiness = { firstLoad: frames.firstLoadReadiness, reload: frames.reloadReadiness };
  return { seconds: Number(env.BELVANE_FIGURE_SECONDS), readiness, assetBytes: frames.assetBytes, scenes };
}
