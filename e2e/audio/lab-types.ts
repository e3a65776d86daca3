// What the audio lab (lab.ts, injected into the served page) records and returns to the tests.
// Everything here is plain data, so it crosses from the page to node unchanged.

export type ParamCall = [method: string, ...args: number[]];

export interface ParamRecord {
  value: number; // the value when the snapshot was taken
  maxValue: number;
  calls: ParamCall[]; // automation calls in the order made
}

export interface NodeRecord {
  id: number;
  kind: 'gain' | 'oscillator' | 'bufferSource' | 'biquad' | 'delay' | 'destination';
  type: string; // oscillator waveform or filter type, else ""
  outputs: number[]; // ids of the nodes it connects to, in order
  params: Record<string, ParamRecord>;
  buffer: { length: number; sampleRate: number } | null;
  start: number | null;
  stop: number | null;
}

export interface Snapshot {
  nodes: NodeRecord[]; // made since the last mark, in creation order
  bus: { master: NodeRecord; music: NodeRecord; sfx: NodeRecord } | null; // the synth's graph, whenever made
  sampleRate: number; // of the synthesiser's context, 0 without one
  contexts: Array<{ made: 'AudioContext' | 'webkitAudioContext'; options: unknown }>;
  state: { musicOn: boolean; sfxOn: boolean; step: number; musicTimer: number; lastKillT: number; killBuf: boolean };
}

export interface SignalStats {
  peak: number; // largest absolute sample
  rms: number; // over the whole render
  audibleEnd: number; // s: time of the last sample above 0.001 (-60 dBFS)
  sampleRate: number;
}

export interface Render extends SignalStats {
  samples: number[];
}

export interface LabSynthOptions {
  /** Fixes the context clock at this time (set later with `setNow`); else the real clock runs. */
  now?: number;
  /** A constant random draw; else Math.random. */
  random?: number;
}

/** The lab's page-side interface, at window.audioLab. */
export interface AudioLab {
  /** Records node creation, connections and automation in this page from now on. */
  install(): void;
  /** Replaces the page's context constructors: "standard", "prefixed" only, or "none". */
  provide(which: 'standard' | 'prefixed' | 'none'): void;
  /** A fresh synthesiser on a real context of the page (through its constructors). */
  makeSynth(options?: LabSynthOptions): void;
  setNow(t: number): void;
  /** Starts a new recording window: later snapshots show only nodes made after it. */
  mark(): void;
  snapshot(): Snapshot;
  /** The current synthesiser, for scenario code run in the page. */
  synth(): import('../../client/audio/sound-synth').SoundSynth;
  /**
   * Renders a scenario offline at 48 kHz with a fresh synthesiser: "effect:<id>[:<kind>]" plays
   * one effect at 0; "killCall" fetches the served kill sample first; "musicBar" ticks one bar.
   * `random` pins every draw, else a seeded source is used; `sample` tells whether the kill
   * sample was decoded.
   */
  renderOffline(seconds: number, scenario: string, random?: number): Promise<Render & { sample: boolean }>;
  /**
   * Ducks the music with a kill call at 0.1 s, switches the music off at `muteAt` (if given),
   * and reads the music gain at `readAt`, rendering offline.
   */
  musicGainAfterDuck(muteAt: number | null, readAt: number): Promise<number>;
}

declare global {
  interface Window {
    audioLab: AudioLab;
  }
}
