// Simulation throughput of the headless runner, native and WebAssembly (the same runner built
// by Emscripten, run by node): whole matches per scene on fixed seeds, ticks per processor
// second as the median of three runs, the ratio of the WebAssembly time to the native time, and
// whether both builds played the very same matches (results and end-of-match states).
// Node runs the module as browsers do (baseline code first, optimised code for the hot functions
// once its background compiler has made them), and all of that processor time counts.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';

const base = ['--difficulty', '7', '--kill-goal', '10', '--seed', '1'];

// Each scene with and without all twenty mutators; matches enough for about a second of
// native processor time per run.
export const scenes = [
  { name: 'duelAiTwoRivals', args: ['--mode', 'duel-ai', '--ai', '2'], matches: 120 },
  { name: 'duelLocalFour', args: ['--mode', 'duel-local', '--fighters', '4'], matches: 100 },
  { name: 'climbRevive', args: ['--mode', 'ascent', '--revive'], matches: 24 },
].flatMap((scene) => [
  scene,
  {
    ...scene,
    name: `${scene.name}AllMutators`,
    args: [...scene.args, '--mutators', 'all'],
    matches: Math.ceil(scene.matches / 2),
  },
]);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function run(command, args) {
  const done = spawnSync(command[0], [...command.slice(1), ...args], {
    encoding: 'utf8',
    maxBuffer: 64 << 20,
  });
  if (done.status !== 0) {
    throw new Error(`${command.join(' ')} ${args.join(' ')} failed: ${done.stderr}${done.stdout}`);
  }
  return JSON.parse(done.stdout);
}

const round = (n) => Math.round(n * 100) / 100;

// The processors of one machine need not run alike: on a virtual machine one of two may run a
// third slower than the other, and a run lands on either. Every run of both builds is pinned to
// the same processor, the first this process may use, so the ratio compares like with like.
export function pinnedCpu() {
  if (!existsSync('/usr/bin/taskset')) return null;
  const status = readFileSync('/proc/self/status', 'utf8');
  return /^Cpus_allowed_list:\s*(\d+)/m.exec(status)?.[1] ?? null;
}

/** Runs every scene `runs` times on each build, interleaved so that load hits them alike;
 * `matchShare` scales each scene's matches (at least one). */
export function simFigures({ nativeRunner, wasmRunner, cpu = pinnedCpu(), runs = 3, matchShare = 1 }) {
  const pin = cpu === null ? [] : ['/usr/bin/taskset', '-c', cpu];
  const builds = {
    native: [...pin, nativeRunner],
    wasm: [...pin, process.execPath, wasmRunner],
  };
  const out = {};
  for (const scene of scenes) {
    const matches = Math.max(1, Math.ceil(scene.matches * matchShare));
    const args = [...base, ...scene.args, '--matches', String(matches)];
    const rates = Object.fromEntries(Object.keys(builds).map((build) => [build, []]));
    const played = new Set();
    let ticks = 0;
    for (let i = 0; i < runs; i++) {
      for (const [build, command] of Object.entries(builds)) {
        const summary = run(command, args);
        rates[build].push(summary.totals.ticksPerCpuSecond);
        played.add(JSON.stringify(summary.matches));
        ticks = summary.ticks;
      }
    }
    const [native, wasm] = Object.values(rates).map(median);
    out[scene.name] = {
      args: args.join(' '),
      ticks,
      nativeTicksPerCpuSecond: Math.round(native),
      wasmTicksPerCpuSecond: Math.round(wasm),
      wasmOverNative: round(native / wasm),
      runs: Object.fromEntries(Object.entries(rates).map(([build, r]) => [build, r.map(Math.round)])),
      // Every run of every build played the same matches to the same end.
      sameMatches: played.size === 1,
    };
  }
  return out;
}
