// The sound of the game as data: the mixing levels, the voices of every effect, the kill call's
// filter chain and the two-voice tune. The synthesiser only turns these rows into audio nodes.

/** Mixing-graph gains and how fast the settings fade them. */
export const Mix = {
  master: 0.85, // gain of everything into the output
  music: 0.18, // music bus gain while music is on
  sfx: 0.55, // effects bus gain while effects are on
  musicFade: 0.04, // s, time constant of the music switch
  sfxFade: 0.02, // s, time constant of the effects switch
} as const;

/** Every voice fades exponentially to this gain (an exponential ramp cannot reach 0). */
export const SilentGain = 0.001;
/** Oscillators stop this long after their envelope has faded. */
export const StopTail = 0.02; // s
/** Lowest pitch a sliding tone may reach. */
export const SlideFloor = 40; // Hz

export type Waveform = 'square' | 'triangle' | 'sawtooth' | 'sine';

export interface ToneSpec {
  readonly voice: 'tone';
  readonly freq: number; // Hz at the start
  readonly dur: number; // s until the envelope has faded
  readonly wave: Waveform;
  readonly gain: number; // peak gain
  readonly slide: number; // end pitch as a factor of the start pitch; 0 for none
}

export interface NoiseSpec {
  readonly voice: 'noise';
  readonly dur: number; // s of noise
  readonly gain: number; // peak gain
  readonly band: number; // Hz, centre of the band-pass filter
}

export type VoiceSpec = ToneSpec | NoiseSpec;

const tone = (freq: number, dur: number, wave: Waveform, gain: number, slide: number): ToneSpec => ({
  voice: 'tone',
  freq,
  dur,
  wave,
  gain,
  slide,
});
const noise = (dur: number, gain: number, band: number): NoiseSpec => ({ voice: 'noise', dur, gain, band });

/** The effect operations, as the game core names its sound events. */
export const EffectIds = [
  'jump',
  'double',
  'wallJump',
  'land',
  'shoot',
  'hit',
  'explode',
  'dodge',
  'pickup',
  'death',
  'killCall',
  'ui',
  'win',
] as const;
export type EffectId = (typeof EffectIds)[number];

/** Voices of the effects that take no argument; all voices of one effect start together. */
export const EffectVoices: Readonly<Record<Exclude<EffectId, 'shoot' | 'killCall'>, readonly VoiceSpec[]>> = {
  jump: [tone(420, 0.12, 'square', 0.12, 1.6)],
  double: [tone(560, 0.1, 'square', 0.1, 1.8)],
  wallJump: [tone(380, 0.08, 'square', 0.1, 0.7), tone(640, 0.1, 'triangle', 0.08, 1.7)],
  land: [noise(0.08, 0.18, 220)],
  hit: [noise(0.1, 0.28, 400), tone(180, 0.12, 'square', 0.14, 0.5)],
  explode: [noise(0.28, 0.4, 180), tone(90, 0.3, 'sawtooth', 0.16, 0.4)], // glide stops at the 40-Hz floor
  dodge: [tone(240, 0.08, 'triangle', 0.08, 2.2)],
  pickup: [tone(660, 0.08, 'sine', 0.1, 1.5), tone(990, 0.12, 'sine', 0.08, 1.2)],
  death: [noise(0.16, 0.22, 180), tone(180, 0.28, 'sawtooth', 0.18, 0.28), tone(92, 0.22, 'sine', 0.16, 0.45)],
  ui: [tone(520, 0.06, 'triangle', 0.08, 1.3)],
  win: [tone(392, 0.15, 'square', 0.1, 1), tone(523, 0.2, 'square', 0.1, 1), tone(659, 0.28, 'square', 0.1, 1)],
};

/** Pitch of a shot by arrow kind; every other kind shoots at the bolt's pitch. */
export const ShootFreq: Readonly<Record<string, number>> = { bomb: 140, frost: 680, pierce: 880 };
const DefaultShootFreq = 320; // Hz

export function shootVoices(kind: string): readonly VoiceSpec[] {
  const freq = Object.hasOwn(ShootFreq, kind) ? (ShootFreq[kind] ?? DefaultShootFreq) : DefaultShootFreq;
  return [tone(freq, 0.09, 'sawtooth', 0.1, 0.45), noise(0.06, 0.12, 1800)];
}

/** The kill call: one recorded shout, darkened, warmed and echoed; two tones without it. */
export const KillCall = {
  url: '/sfx/kill.wav',
  mergeWindow: 0.07, // s: calls closer than this to the last one are one call
  rateBase: 0.86, // playback rate at a random draw of 0
  rateSpread: 0.04, // plus up to this much
  highPass: 70, // Hz
  lowShelf: { freq: 260, gain: 8 }, // Hz, dB
  peaking: { freq: 1100, q: 0.7, gain: 3.2 }, // Hz, quality, dB
  lowPass: 3900, // Hz
  envelope: { gain: 1.28, dur: 0.95 }, // peak gain, s to fade
  echoes: [
    { delay: 0.086, lowPass: 1800, gain: 0.38 }, // s, Hz, gain
    { delay: 0.168, lowPass: 1800, gain: 0.2 },
  ],
  maxDelay: 0.4, // s, size of the delay lines
  fallback: [tone(420, 0.09, 'square', 0.12, 1.55), tone(260, 0.16, 'sawtooth', 0.1, 0.7)],
  duck: { gain: 0.04, fall: 0.02, holdUntil: 0.48, rise: 0.16 }, // music gain, s, s, s
} as const;

/** The background tune: eight steps of bass, with a lead on the even steps. */
export const Music = {
  stepLength: 0.28, // s per step; a bar of eight lasts 2.24 s
  bass: [110, 110, 146, 98, 110, 130, 146, 82], // Hz per step
  lead: [330, 0, 440, 0, 440, 0, 330, 0], // Hz per step, 0 for a rest
  bassVoice: { wave: 'triangle', gain: 0.22, dur: 0.22 },
  leadVoice: { wave: 'sine', gain: 0.07, dur: 0.18 },
} as const;
