// Voices: short graph fragments built fresh for every sound and left to stop by themselves
// (oscillators at an explicit stop time, noise at the end of its buffer), so nothing is pooled
// and nothing accumulates. A voice starts at the `now` it is given: the caller reads the clock
// once per sound, since the context's time may move on while one sound's voices are built.
import { SilentGain, SlideFloor, StopTail, type NoiseSpec, type ToneSpec } from './tables';

/** A source of uniform draws in [0, 1). */
export type RandomSource = () => number;

/** Connects the nodes in a row (one by one: older engines' connect returns nothing to chain). */
export function chain(first: AudioNode, ...rest: AudioNode[]): void {
  rest.reduce((from, to) => {
    from.connect(to);
    return to;
  }, first);
}

/** A gain set to `peak` at `start`, fading exponentially to silence by `end`. */
export function envelope(ctx: BaseAudioContext, peak: number, start: number, end: number): GainNode {
  const amp = ctx.createGain();
  amp.gain.setValueAtTime(peak, start);
  amp.gain.exponentialRampToValueAtTime(SilentGain, end);
  return amp;
}

/** One oscillator through its envelope; with a slide, the pitch glides to freq × slide (≥ 40 Hz). */
export function toneVoice(ctx: BaseAudioContext, dest: AudioNode, spec: ToneSpec, now: number): void {
  const end = now + spec.dur;
  const osc = ctx.createOscillator();
  osc.type = spec.wave;
  osc.frequency.setValueAtTime(spec.freq, now);
  if (spec.slide) osc.frequency.exponentialRampToValueAtTime(Math.max(SlideFloor, spec.freq * spec.slide), end);
  chain(osc, envelope(ctx, spec.gain, now, end), dest);
  osc.start(now);
  osc.stop(end + StopTail);
}

/** Fresh white noise through a band-pass filter and its envelope. */
export function noiseVoice(
  ctx: BaseAudioContext,
  dest: AudioNode,
  spec: NoiseSpec,
  now: number,
  random: RandomSource,
): void {
  const frames = Math.max(1, Math.round(ctx.sampleRate * spec.dur));
  const buffer = ctx.createBuffer(1, frames, ctx.sampleRate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < frames; i += 1) samples[i] = random() * 2 - 1;
  const source = ctx.createBufferSource();
  source.buffer = buffer;
  const band = ctx.createBiquadFilter();
  band.type = 'bandpass';
  band.frequency.value = spec.band;
  chain(source, band, envelope(ctx, spec.gain, now, now + spec.dur), dest);
  source.start(now);
}
