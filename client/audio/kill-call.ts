// The kill call's sample voice: the recorded shout played a little low, through a warming
// filter chain and a fading envelope, with two darker echoes tapped after the envelope.
import { KillCall } from './tables';
import { chain, envelope } from './voices';

function filter(ctx: BaseAudioContext, type: BiquadFilterType, freq: number): BiquadFilterNode {
  const node = ctx.createBiquadFilter();
  node.type = type;
  node.frequency.value = freq;
  return node;
}

function fixedGain(ctx: BaseAudioContext, gain: number): GainNode {
  const node = ctx.createGain();
  node.gain.value = gain;
  return node;
}

/** Plays the decoded sample once into `dest` at the given playback rate, starting at `now`. */
export function killSampleVoice(
  ctx: BaseAudioContext,
  dest: AudioNode,
  sample: AudioBuffer,
  rate: number,
  now: number,
): void {
  const source = ctx.createBufferSource();
  source.buffer = sample;
  source.playbackRate.value = rate;
  const highPass = filter(ctx, 'highpass', KillCall.highPass);
  const shelf = filter(ctx, 'lowshelf', KillCall.lowShelf.freq);
  shelf.gain.value = KillCall.lowShelf.gain;
  const presence = filter(ctx, 'peaking', KillCall.peaking.freq);
  presence.Q.value = KillCall.peaking.q;
  presence.gain.value = KillCall.peaking.gain;
  const lowPass = filter(ctx, 'lowpass', KillCall.lowPass);
  const env = envelope(ctx, KillCall.envelope.gain, now, now + KillCall.envelope.dur);
  chain(source, highPass, shelf, presence, lowPass, env, dest);
  for (const echo of KillCall.echoes) {
    const delay = ctx.createDelay(KillCall.maxDelay);
    delay.delayTime.value = echo.delay;
    chain(env, delay, filter(ctx, 'lowpass', echo.lowPass), fixedGain(ctx, echo.gain), dest);
  }
  source.start(now);
}
