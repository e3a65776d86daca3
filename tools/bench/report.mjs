// The figures of the project in one JSON object: simulation throughput native and WebAssembly,
// the page's readiness and frame figures, the web root's size, the hub's polls per second, and
// a summary of the headline numbers. Printed and written to build/figures/bench.json.
// Run through tools/bench.sh, which builds what this reads first. With `--smoke` every figure is
// taken on a token setting (one run, a match or so per scene, a fraction of a second per browser
// scene) and written to build/figures/bench-smoke.json: a check that the figures command works,
// whose numbers mean nothing.
import { mkdirSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join, resolve } from 'node:path';

import { browserFigures } from './browser.mjs';
import { hubFigures } from './hub.mjs';
import { pinnedCpu, simFigures } from './sim.mjs';
import { webRootFigures } from './web-root.mjs';

const root = resolve(import.meta.dirname, '../..');
const smoke = process.argv.includes('--smoke');
const setting = smoke
  ? {
      runs: 1,
      matchShare: 0.01,
      browserSeconds: 0.3,
      readyRounds: 1,
      hubSeconds: 1,
      // one ordinary window and one at device pixel ratio 2
      windows: '1280x720,1440x900@2',
      file: 'bench-smoke.json',
    }
  : { runs: 3, matchShare: 1, browserSeconds: 5, readyRounds: 9, hubSeconds: 5, file: 'bench.json' };
const build = join(root, 'build/release');
const load = () => loadavg().map((n) => Math.round(n * 100) / 100);

const machine = { cpus: cpus().length, loadAtStart: load(), simulationCpu: pinnedCpu() };
const simulation = simFigures({
  cpu: machine.simulationCpu,
  nativeRunner: join(build, 'tools/sim/belvane-sim'),
  wasmRunner: join(build, 'wasm/tools/sim/belvane-sim.cjs'),
  runs: setting.runs,
  matchShare: setting.matchShare,
});
const hostBinary = join(build, 'host/belvane');
const frames = browserFigures({
  root,
  seconds: setting.browserSeconds,
  readyRounds: setting.readyRounds,
  windows: setting.windows,
});
const webRoot = webRootFigures(join(build, 'web'));
const hub = await hubFigures({
  hostBinary,
  script: join(root, 'tools/bench/hub-polls.lua'),
  seconds: setting.hubSeconds,
});
machine.loadAtEnd = load();

// Core and executor together in the busiest scene (four archers in the dark): the sums of their
// separate medians and 95th percentiles, as the frame figures record them apart.
const busiest = Object.entries(frames.scenes)
  .filter(([name]) => name.startsWith('duel4Dark'))
  .map(([name, s]) => ({
    scene: name,
    coreMedianMs: s.coreMedianMs,
    drawMedianMs: s.drawMedianMs,
    coreDrawMedianSumMs: Math.round((s.coreMedianMs + s.drawMedianMs) * 100) / 100,
    coreDrawP95SumMs: Math.round((s.coreP95Ms + s.drawP95Ms) * 100) / 100,
  }));

/** The lowest frames per second of any scene, per window ("1280x720", "1440x900dpr2"). */
function worstFpsByWindow(scenes) {
  const worst = {};
  for (const [name, scene] of Object.entries(scenes)) {
    const window = name.slice(name.indexOf('@') + 1);
    worst[window] = Math.min(worst[window] ?? Infinity, scene.fps);
  }
  return worst;
}

const report = {
  summary: {
    worstWasmRatio: Math.max(...Object.values(simulation).map((s) => s.wasmOverNative)),
    worstFps: Math.min(...Object.values(frames.scenes).map((s) => s.fps)),
    worstFpsByWindow: worstFpsByWindow(frames.scenes),
    readyMsReload: frames.readiness.reload.readyMs,
    webRootBytes: webRoot.bytes,
    sameMatchesNativeWasm: Object.values(simulation).every((s) => s.sameMatches),
  },
  machine,
  simulation,
  browser: { ...frames, busiest },
  webRoot,
  hub,
};

const text = `${JSON.stringify(report, null, 2)}\n`;
mkdirSync(join(root, 'build/figures'), { recursive: true });
writeFileSync(join(root, 'build/figures', setting.file), text);
process.stdout.write(text);
