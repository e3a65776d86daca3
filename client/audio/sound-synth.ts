// SoundSynth: every sound of the game, made with Web Audio. The shell owns one for the page's
// life: it unlocks it from user gestures (browsers start audio only after one) and hands it the
// saved music and effect switches, resumes it when the page shows again, drains the core's sound
// events into it once per fixed step and ticks the music sequencer with each step. Nothing is
// heard and no context exists until the first unlock; without Web Audio every call is silent.
// Effects are short fresh voices into the `sfx` bus; the tune's voices go into the `music` bus.
import { createPageAudioContext, decodeAudio, resumeIfSuspended, type SynthContext } from './context';
import { killSampleVoice } from './kill-call';
import { EffectIds, EffectVoices, KillCall, Mix, Music, shootVoices, type EffectId, type VoiceSpec } from './tables';
import { noiseVoice, toneVoice, type RandomSource } from './voices';

/** The mixing graph: `music` and `sfx` feed `master`, which feeds the output. */
export interface SoundBus {
  master: GainNode;
  music: GainNode;
  sfx: GainNode;
}

/** One sound event of the core: an effect id and, for "shoot", the arrow kind. */
export interface SoundEvent {
  effect: string;
  kind?: string | undefined;
}

/** The saved switches the shell applies right after each unlock. */
export interface SoundSettings {
  music: boolean;
  sfx: boolean;
}

export interface SoundSynthOptions {
  /** Uniform draws in [0, 1) for the kill call's pitch and the noise; Math.random by default. */
  random?: RandomSource;
  /** Makes the context on the first unlock; the page's AudioContext by default. */
  createContext?: () => SynthContext | null;
  /** Fetches the kill sample; the page's fetch by default. */
  fetch?: (url: string) => Promise<Response>;
}

export class SoundSynth {
  // Public for inspection (tests, the automation object); only the synthesiser changes them.
  ctx: SynthContext | null = null;
  bus: SoundBus | null = null;
  musicOn = true;
  sfxOn = true;
  musicTimer = 0; // s accumulated towards the next music step
  step = 0; // music steps played so far; never reset
  unlocked = false;
  killRaw: ArrayBuffer | null = null; // the fetched sample file, kept for every decode attempt
  killBuf: AudioBuffer | null = null;
  killFetch: Promise<void> | null = null;
  lastKillT = -1; // context time of the last kill call

  private readonly random: RandomSource;
  private readonly createContext: () => SynthContext | null;
  private readonly fetchSample: (url: string) => Promise<Response>;
  private killDecode: Promise<void> | null = null;

  constructor(options: SoundSynthOptions = {}) {
    this.random = options.random ?? Math.random;
    this.createContext = options.createContext ?? createPageAudioContext;
    this.fetchSample = options.fetch ?? ((url) => globalThis.fetch(url));
  }

  /** Fetches the kill sample once (later calls share the first); never fails. */
  prefetch(): Promise<void> {
    this.killFetch ??= this.loadKillSample();
    return this.killFetch;
  }

  /**
   * Called from every user gesture that starts something: the first call makes the context and
   * the mixing graph; every call resumes a suspended context and retries the sample decode.
   * Given the saved switches, applies them afterwards.
   */
  unlock(saved?: SoundSettings): void {
    if (!this.ctx) {
      const ctx = this.createContext();
      if (ctx) {
        this.ctx = ctx;
        this.bus = buildBus(ctx);
        this.unlocked = true;
      }
    }
    if (this.ctx) {
      resumeIfSuspended(this.ctx);
      void this.decodeKillSample();
    }
    if (saved) {
      this.setMusic(saved.music);
      this.setSfx(saved.sfx);
    }
  }

  /** Whether sound plays: a context exists and the browser lets it run. */
  get running(): boolean {
    return this.ctx?.state === 'running';
  }

  /** The page became visible again. */
  resume(): void {
    if (this.ctx) resumeIfSuspended(this.ctx);
  }

  setMusic(on: boolean): void {
    this.musicOn = on;
    if (this.ctx && this.bus) approach(this.bus.music.gain, on ? Mix.music : 0, this.ctx.currentTime, Mix.musicFade);
  }

  setSfx(on: boolean): void {
    this.sfxOn = on;
    if (this.ctx && this.bus) approach(this.bus.sfx.gain, on ? Mix.sfx : 0, this.ctx.currentTime, Mix.sfxFade);
  }

  /** Plays the core's events of one step, in their order. */
  playEvents(events: Iterable<SoundEvent>): void {
    for (const event of events) this.play(event.effect, event.kind);
  }

  /** Plays one effect by its id; unknown ids are ignored. */
  play(effect: string, kind = 'bolt'): void {
    if (!isEffectId(effect)) return;
    if (effect === 'killCall') this.killCall();
    else if (effect === 'shoot') this.shoot(kind);
    else this.voices(EffectVoices[effect]);
  }

  jump(): void {
    this.voices(EffectVoices.jump);
  }
  double(): void {
    this.voices(EffectVoices.double);
  }
  wallJump(): void {
    this.voices(EffectVoices.wallJump);
  }
  land(): void {
    this.voices(EffectVoices.land);
  }
  shoot(kind: string): void {
    this.voices(shootVoices(kind));
  }
  hit(): void {
    this.voices(EffectVoices.hit);
  }
  explode(): void {
    this.voices(EffectVoices.explode);
  }
  dodge(): void {
    this.voices(EffectVoices.dodge);
  }
  pickup(): void {
    this.voices(EffectVoices.pickup);
  }
  death(): void {
    this.voices(EffectVoices.death);
  }
  ui(): void {
    this.voices(EffectVoices.ui);
  }
  win(): void {
    this.voices(EffectVoices.win);
  }

  /**
   * An archer lost a life: the kill sample (or two tones without it), merged with any call of
   * the last 0.07 s, ducking the music for about half a second.
   */
  killCall(): void {
    const { ctx, bus } = this;
    if (!ctx || !bus || !this.sfxOn) return;
    const now = ctx.currentTime;
    if (now - this.lastKillT < KillCall.mergeWindow) return;
    this.lastKillT = now;
    if (this.killBuf) {
      const rate = KillCall.rateBase + this.random() * KillCall.rateSpread;
      killSampleVoice(ctx, bus.sfx, this.killBuf, rate, now);
    } else {
      this.voices(KillCall.fallback, now);
    }
    if (this.musicOn) {
      const gain = bus.music.gain;
      const { duck } = KillCall;
      gain.cancelScheduledValues(now);
      gain.setTargetAtTime(duck.gain, now, duck.fall);
      gain.setTargetAtTime(Mix.music, now + duck.holdUntil, duck.rise);
    }
  }

  /**
   * Advances the tune by `dt` seconds, at most one step per call. While the music is off time
   * does not accumulate, so the tune resumes where it stopped.
   */
  tick(dt: number): void {
    const { ctx, bus } = this;
    if (!ctx || !bus || !this.musicOn || !(dt > 0) || !Number.isFinite(dt)) return;
    this.musicTimer += dt;
    if (this.musicTimer < Music.stepLength) return;
    this.musicTimer -= Music.stepLength;
    const i = this.step % Music.bass.length;
    const { bassVoice, leadVoice } = Music;
    const now = ctx.currentTime;
    toneVoice(ctx, bus.music, { voice: 'tone', freq: Music.bass[i] ?? 0, slide: 0, ...bassVoice }, now);
    const lead = Music.lead[i] ?? 0;
    if (lead > 0) toneVoice(ctx, bus.music, { voice: 'tone', freq: lead, slide: 0, ...leadVoice }, now);
    this.step += 1;
  }

  /** The voices of one effect, all starting together. */
  private voices(specs: readonly VoiceSpec[], at?: number): void {
    const { ctx, bus } = this;
    if (!ctx || !bus || !this.sfxOn) return;
    const now = at ?? ctx.currentTime;
    for (const spec of specs) {
      if (spec.voice === 'tone') toneVoice(ctx, bus.sfx, spec, now);
      else noiseVoice(ctx, bus.sfx, spec, now, this.random);
    }
  }

  private async loadKillSample(): Promise<void> {
    try {
      const reply = await this.fetchSample(KillCall.url);
      if (!reply.ok) return;
      this.killRaw = await reply.arrayBuffer();
    } catch {
      return; // unreachable: the fallback tones stand in
    }
    await this.decodeKillSample();
  }

  /** Decodes a copy of the sample bytes (decoding consumes its input) until it succeeds once. */
  private decodeKillSample(): Promise<void> {
    const { ctx, killRaw } = this;
    if (!ctx || !killRaw || this.killBuf) return Promise.resolve();
    this.killDecode ??= decodeAudio(ctx, killRaw.slice(0))
      .then(
        (sample) => {
          this.killBuf = sample;
        },
        () => undefined,
      )
      .finally(() => {
        this.killDecode = null;
      });
    return this.killDecode;
  }
}

const EffectIdSet: ReadonlySet<string> = new Set<string>(EffectIds);
function isEffectId(id: string): id is EffectId {
  return EffectIdSet.has(id);
}

function buildBus(ctx: BaseAudioContext): SoundBus {
  const gainOf = (value: number, dest: AudioNode): GainNode => {
    const node = ctx.createGain();
    node.gain.value = value;
    node.connect(dest);
    return node;
  };
  const master = gainOf(Mix.master, ctx.destination);
  return { master, music: gainOf(Mix.music, master), sfx: gainOf(Mix.sfx, master) };
}

/**
 * Moves a gain towards `target` from `now` as a first-order approach. Later changes still
 * pending (a duck's recovery) are dropped first, so a switch is never undone behind its back.
 */
function approach(param: AudioParam, target: number, now: number, timeConstant: number): void {
  param.cancelScheduledValues(now);
  param.setTargetAtTime(target, now, timeConstant);
}
