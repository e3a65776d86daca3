// The audio lab: bundled by the browser tests and injected into the page served by the real
// host, so the synthesiser runs on the real origin with Chromium's own Web Audio. It wraps the
// node factories, connect, start/stop and the parameter automation of every audio context to
// record what is made and wired, can pin a context's clock, and renders scenarios offline.
import { createPageAudioContext } from '../../client/audio/context';
import { SoundSynth } from '../../client/audio/sound-synth';

import type { AudioLab, NodeRecord, ParamCall, Render, SignalStats, Snapshot } from './lab-types';

interface Entry {
  id: number;
  kind: NodeRecord['kind'];
  node: AudioNode;
  outputs: number[];
  calls: Map<string, ParamCall[]>;
  start: number | null;
  stop: number | null;
}

const entries: Entry[] = [];
const entryOf = new WeakMap<object, Entry>();
const paramOwner = new WeakMap<AudioParam, { entry: Entry; name: string }>();
const paramNames = ['gain', 'frequency', 'Q', 'playbackRate', 'delayTime'] as const;
const contexts: Snapshot['contexts'] = [];
let markAt = 0;
let installed = false;

type AudioContextClass = new (options?: AudioContextOptions) => AudioContext;
const scope = window as unknown as Record<string, AudioContextClass | undefined>;
const Standard = scope['AudioContext'] as AudioContextClass;

function register(node: AudioNode, kind: NodeRecord['kind']): Entry {
  const known = entryOf.get(node);
  if (known) return known;
  const entry: Entry = { id: entries.length, kind, node, outputs: [], calls: new Map(), start: null, stop: null };
  entries.push(entry);
  entryOf.set(node, entry);
  const params = node as unknown as Record<string, unknown>;
  for (const name of paramNames) {
    const param = params[name];
    if (param instanceof AudioParam) paramOwner.set(param, { entry, name });
  }
  return entry;
}

/** Replaces `proto[method]` by a wrapper that sees the call and its result. */
function wrap(proto: object, method: string, seen: (self: unknown, args: unknown[], result: unknown) => void): void {
  const table = proto as Record<string, (...args: unknown[]) => unknown>;
  const original = table[method];
  if (!original) throw new Error(`no ${method} to wrap`);
  table[method] = function (this: unknown, ...args: unknown[]): unknown {
    const result = original.apply(this, args);
    seen(this, args, result);
    return result;
  };
}

function install(): void {
  if (installed) return;
  installed = true;
  const factories: Array<[string, NodeRecord['kind']]> = [
    ['createGain', 'gain'],
    ['createOscillator', 'oscillator'],
    ['createBufferSource', 'bufferSource'],
    ['createBiquadFilter', 'biquad'],
    ['createDelay', 'delay'],
  ];
  for (const [method, kind] of factories) {
    wrap(BaseAudioContext.prototype, method, (_ctx, _args, node) => register(node as AudioNode, kind));
  }
  wrap(AudioNode.prototype, 'connect', (self, args) => {
    const from = entryOf.get(self as object);
    const to = args[0];
    if (!from || !(to instanceof AudioNode)) return;
    const target = entryOf.get(to) ?? register(to, to instanceof AudioDestinationNode ? 'destination' : 'gain');
    from.outputs.push(target.id);
  });
  // Buffer sources define their own start (it takes an offset and a duration too).
  const sources: Array<[object, 'start' | 'stop']> = [
    [AudioScheduledSourceNode.prototype, 'start'],
    [AudioScheduledSourceNode.prototype, 'stop'],
    [AudioBufferSourceNode.prototype, 'start'],
  ];
  for (const [proto, method] of sources) {
    wrap(proto, method, (self, args) => {
      const entry = entryOf.get(self as object);
      if (entry) entry[method] = Number(args[0] ?? 0);
    });
  }
  const automation = [
    'setValueAtTime',
    'linearRampToValueAtTime',
    'exponentialRampToValueAtTime',
    'setTargetAtTime',
    'cancelScheduledValues',
  ];
  for (const method of automation) {
    wrap(AudioParam.prototype, method, (self, args) => {
      const owner = paramOwner.get(self as AudioParam);
      if (!owner) return;
      const calls = owner.entry.calls.get(owner.name) ?? [];
      calls.push([method, ...args.map(Number)]);
      owner.entry.calls.set(owner.name, calls);
    });
  }
}

function recordedContext(made: 'AudioContext' | 'webkitAudioContext'): AudioContextClass {
  return class extends Standard {
    constructor(options?: AudioContextOptions) {
      super(options);
      contexts.push({ made, options: options === undefined ? null : JSON.parse(JSON.stringify(options)) });
    }
  };
}

function provide(which: 'standard' | 'prefixed' | 'none'): void {
  delete scope['AudioContext'];
  delete scope['webkitAudioContext'];
  if (which === 'standard') scope['AudioContext'] = recordedContext('AudioContext');
  if (which === 'prefixed') scope['webkitAudioContext'] = recordedContext('webkitAudioContext');
}

let synth = new SoundSynth();
let now = 0;

function makeSynth(options: { now?: number; random?: number } = {}): void {
  const pinned = options.now;
  if (pinned !== undefined) now = pinned;
  const fixed = options.random;
  synth = new SoundSynth({
    random: fixed === undefined ? Math.random : () => fixed,
    createContext: () => {
      const ctx = createPageAudioContext();
      if (ctx && pinned !== undefined) Object.defineProperty(ctx, 'currentTime', { get: () => now });
      return ctx;
    },
  });
}

function recordOf(entry: Entry): NodeRecord {
  const params: NodeRecord['params'] = {};
  const owned = entry.node as unknown as Record<string, unknown>;
  for (const name of paramNames) {
    const param = owned[name];
    if (param instanceof AudioParam) {
      // Parameters hold single-precision values: 0.85 reads back as 0.8500000238…
      const single = (x: number): number => Number(x.toPrecision(7));
      const calls = [...(entry.calls.get(name) ?? [])];
      params[name] = { value: single(param.value), maxValue: single(param.maxValue), calls };
    }
  }
  const node = entry.node as AudioNode & { type?: string; buffer?: AudioBuffer | null };
  const buffer = node.buffer ? { length: node.buffer.length, sampleRate: node.buffer.sampleRate } : null;
  return {
    id: entry.id,
    kind: entry.kind,
    type: typeof node.type === 'string' ? node.type : '',
    outputs: [...entry.outputs],
    params,
    buffer,
    start: entry.start,
    stop: entry.stop,
  };
}

/**
 * The mixing graph of a synthesiser the lab did not make (the game's own): the first gain that
 * feeds the output is `master`, and the first two gains that feed it are `music` and `sfx`, in
 * the order the synthesiser builds them. Only nodes made since the last mark count.
 */
function foundGraph(): Snapshot['bus'] {
  const recent = entries.slice(markAt);
  const master = recent.find((e) => e.kind === 'gain' && e.outputs.some((id) => entries[id]?.kind === 'destination'));
  const [music, sfx] = recent.filter((e) => e.kind === 'gain' && master && e.outputs[0] === master.id);
  return master && music && sfx ? { master: recordOf(master), music: recordOf(music), sfx: recordOf(sfx) } : null;
}

function snapshot(): Snapshot {
  const nodes = entries.slice(markAt).map(recordOf);
  const of = (node: AudioNode): NodeRecord => {
    const entry = entryOf.get(node);
    if (!entry) throw new Error('graph made before the lab was installed');
    return recordOf(entry);
  };
  const { bus } = synth;
  const graph = bus ? { master: of(bus.master), music: of(bus.music), sfx: of(bus.sfx) } : foundGraph();
  return {
    nodes,
    bus: graph,
    sampleRate: synth.ctx?.sampleRate ?? 0,
    contexts: [...contexts],
    state: {
      musicOn: synth.musicOn,
      sfxOn: synth.sfxOn,
      step: synth.step,
      musicTimer: synth.musicTimer,
      lastKillT: synth.lastKillT,
      killBuf: synth.killBuf !== null,
    },
  };
}

function stats(samples: Float32Array, sampleRate: number): SignalStats {
  let peak = 0;
  let energy = 0;
  let last = -1;
  samples.forEach((x, i) => {
    const size = Math.abs(x);
    peak = Math.max(peak, size);
    energy += x * x;
    if (size > 0.001) last = i;
  });
  const rms = Math.sqrt(energy / Math.max(1, samples.length));
  return { peak, rms, audibleEnd: (last + 1) / sampleRate, sampleRate };
}

const renderRate = 48000; // Hz: one music step (0.28 s) is a whole number of render quanta

/** Runs `action` when offline rendering reaches `time`, then carries on. */
function at(ctx: OfflineAudioContext, time: number, action: () => void): void {
  void ctx.suspend(time).then(() => {
    action();
    void ctx.resume();
  });
}

/** A seeded uniform source (mulberry32), so renders repeat exactly. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let x = Math.imul(state ^ (state >>> 15), 1 | state);
    x = (x + Math.imul(x ^ (x >>> 7), 61 | x)) ^ x;
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
}

async function renderOffline(
  seconds: number,
  scenario: string,
  random?: number,
): Promise<Render & { sample: boolean }> {
  const ctx = new OfflineAudioContext(1, Math.round(seconds * renderRate), renderRate);
  const offline = new SoundSynth({ createContext: () => ctx, random: random === undefined ? seeded(7) : () => random });
  offline.unlock({ music: true, sfx: true });
  const [what, id, kind] = scenario.split(':');
  if (what === 'effect' && id) {
    offline.play(id, kind);
  } else if (what === 'killCall') {
    await offline.prefetch();
    offline.killCall();
  } else if (what === 'musicBar') {
    offline.tick(0.28);
    for (let k = 1; k < 8; k += 1) at(ctx, k * 0.28, () => offline.tick(0.28));
  } else {
    throw new Error(`unknown scenario ${scenario}`);
  }
  const rendered = (await ctx.startRendering()).getChannelData(0);
  return { ...stats(rendered, renderRate), samples: Array.from(rendered), sample: offline.killBuf !== null };
}

async function musicGainAfterDuck(muteAt: number | null, readAt: number): Promise<number> {
  const ctx = new OfflineAudioContext(1, Math.round((readAt + 0.05) * renderRate), renderRate);
  const offline = new SoundSynth({ createContext: () => ctx });
  offline.unlock({ music: true, sfx: true });
  const bus = offline.bus;
  if (!bus) throw new Error('no graph');
  // A steady 1 into the music bus: the rendered output is the music gain times the master gain.
  const probe = ctx.createConstantSource();
  probe.connect(bus.music);
  probe.start(0);
  at(ctx, 0.1, () => offline.killCall());
  if (muteAt !== null) at(ctx, muteAt, () => offline.setMusic(false));
  const rendered = (await ctx.startRendering()).getChannelData(0);
  return (rendered[Math.round(readAt * renderRate)] ?? Number.NaN) / bus.master.gain.value;
}

const lab: AudioLab = {
  install,
  provide,
  makeSynth,
  setNow: (t) => {
    now = t;
  },
  mark: () => {
    markAt = entries.length;
  },
  snapshot,
  synth: () => synth,
  renderOffline,
  musicGainAfterDuck,
};
window.audioLab = lab;
