// Reads a lab snapshot back as voices (a tone, a noise burst or the kill sample, with the chain
// that leads it into a bus), and names the effects a run of voices makes. The naming serves the
// match-level checks: given what the game's synthesiser made, which effects were heard.
import { EffectVoices, KillCall, shootVoices, type VoiceSpec } from '../../client/audio/tables';

import type { NodeRecord, Snapshot } from './lab-types';

export interface Voice {
  source: 'tone' | 'noise' | 'sample';
  wave: string; // oscillator waveform, "" otherwise
  freq: number; // tone: start pitch; noise: band centre; sample: 0
  slideTo: number | null; // tone: pitch at the end of its glide
  start: number; // context time the source starts
  dur: number; // s from the envelope's peak to its fade
  peak: number; // envelope peak gain
  floor: number; // gain the envelope fades to
  stop: number | null; // oscillator stop time
  frames: number; // noise buffer length
  rate: number; // sample playback rate
  bus: 'sfx' | 'music' | 'other';
  chain: NodeRecord[]; // from the source to the node that feeds the bus
}

export function voicesOf(snapshot: Snapshot): Voice[] {
  const byId = new Map(snapshot.nodes.map((node) => [node.id, node]));
  const { bus } = snapshot;
  const busName = (id: number | undefined): Voice['bus'] | null =>
    id === bus?.sfx.id ? 'sfx' : id === bus?.music.id ? 'music' : null;
  const voices: Voice[] = [];
  for (const node of snapshot.nodes) {
    if (node.kind !== 'oscillator' && node.kind !== 'bufferSource') continue;
    const chain: NodeRecord[] = [node];
    let into: Voice['bus'] = 'other';
    for (let next = node.outputs[0]; next !== undefined; ) {
      const reached = busName(next);
      if (reached) {
        into = reached;
        break;
      }
      const hop = byId.get(next);
      if (!hop) break;
      chain.push(hop);
      next = hop.outputs[0];
    }
    const env = chain.at(-1)?.params['gain']?.calls ?? [];
    const peakCall = env.find((call) => call[0] === 'setValueAtTime');
    const fadeCall = env.find((call) => call[0] === 'exponentialRampToValueAtTime');
    const pitch = node.params['frequency']?.calls ?? [];
    const filter = chain[1];
    const band = filter?.params['frequency']?.value;
    const source: Voice['source'] =
      node.kind === 'oscillator' ? 'tone' : filter?.type === 'highpass' ? 'sample' : 'noise';
    voices.push({
      source,
      wave: source === 'tone' ? node.type : '',
      freq: source === 'tone' ? (pitch[0]?.[1] ?? Number.NaN) : source === 'noise' ? (band ?? Number.NaN) : 0,
      slideTo: pitch.find((call) => call[0] === 'exponentialRampToValueAtTime')?.[1] ?? null,
      start: node.start ?? Number.NaN,
      dur: (fadeCall?.[2] ?? Number.NaN) - (peakCall?.[2] ?? Number.NaN),
      peak: peakCall?.[1] ?? Number.NaN,
      floor: fadeCall?.[1] ?? Number.NaN,
      stop: node.stop,
      frames: source === 'noise' ? (node.buffer?.length ?? 0) : 0,
      rate: node.params['playbackRate']?.value ?? 1,
      bus: into,
      chain,
    });
  }
  return voices;
}

const close = (a: number | null, b: number | null): boolean =>
  a === null || b === null ? a === b : Math.abs(a - b) < 1e-6 * Math.max(1, Math.abs(b));

function matches(voice: Voice, spec: VoiceSpec): boolean {
  if (spec.voice === 'noise') {
    const { freq, dur, peak } = voice;
    return voice.source === 'noise' && close(freq, spec.band) && close(dur, spec.dur) && close(peak, spec.gain);
  }
  const slideTo = spec.slide ? Math.max(40, spec.freq * spec.slide) : null;
  return (
    voice.source === 'tone' &&
    voice.wave === spec.wave &&
    close(voice.freq, spec.freq) &&
    close(voice.slideTo, slideTo) &&
    close(voice.dur, spec.dur) &&
    close(voice.peak, spec.gain)
  );
}

type Entry = readonly [name: string, voices: readonly VoiceSpec[]];
const catalogue: Entry[] = [
  ...Object.entries(EffectVoices),
  ...['bolt', 'bomb', 'frost', 'pierce'].map((kind): Entry => ['shoot', shootVoices(kind)]),
  ['killCall', KillCall.fallback] as const,
].sort((a, b) => b[1].length - a[1].length); // longest first: no effect is read as a part of another

/** Names the effects of the snapshot's effect voices in the order made; "?" for a stray voice. */
export function effectsOf(snapshot: Snapshot): string[] {
  const voices = voicesOf(snapshot).filter((voice) => voice.bus === 'sfx');
  const names: string[] = [];
  for (let i = 0; i < voices.length; ) {
    const here = voices[i] as Voice;
    if (here.source === 'sample') {
      names.push('killCall');
      i += 1;
      continue;
    }
    const found = catalogue.find(([, specs]) =>
      specs.every((spec, k) => {
        const voice = voices[i + k];
        return voice !== undefined && voice.start === here.start && matches(voice, spec);
      }),
    );
    names.push(found ? found[0] : '?');
    i += found ? found[1].length : 1;
  }
  return names;
}
