// Mono 16-bit PCM WAVE files: the listen-by-proxy renders written for people to play back, and
// small test samples served in place of the kill sample.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

/** Encodes samples in [-1, 1] (clipped beyond) as a mono 16-bit PCM WAVE file. */
export function encodeWav(samples: ArrayLike<number>, sampleRate: number): Buffer {
  const data = samples.length * 2;
  const file = Buffer.alloc(44 + data);
  file.write('RIFF', 0, 'ascii');
  file.writeUInt32LE(36 + data, 4);
  file.write('WAVEfmt ', 8, 'ascii');
  file.writeUInt32LE(16, 16); // format chunk size
  file.writeUInt16LE(1, 20); // PCM
  file.writeUInt16LE(1, 22); // mono
  file.writeUInt32LE(sampleRate, 24);
  file.writeUInt32LE(sampleRate * 2, 28); // bytes per second
  file.writeUInt16LE(2, 32); // bytes per frame
  file.writeUInt16LE(16, 34); // bits per sample
  file.write('data', 36, 'ascii');
  file.writeUInt32LE(data, 40);
  for (let i = 0; i < samples.length; i += 1) {
    const x = Math.max(-1, Math.min(1, samples[i] ?? 0));
    file.writeInt16LE(Math.round(x * 32767), 44 + 2 * i);
  }
  return file;
}

export function writeWav(path: string, samples: ArrayLike<number>, sampleRate: number): void {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, encodeWav(samples, sampleRate));
}

/** A short decaying tone standing in for a recorded sample: `seconds` long at 22050 Hz. */
export function testSample(seconds: number, freq = 300, peak = 0.5): Buffer {
  const rate = 22050;
  const samples = Array.from({ length: Math.round(seconds * rate) }, (_, i) => {
    const t = i / rate;
    return peak * Math.exp(-3 * t) * Math.sin(2 * Math.PI * freq * t);
  });
  return encodeWav(samples, rate);
}

/** The largest absolute sample of a 16-bit PCM WAVE file, as a fraction of full scale. */
export function wavPeak(file: Buffer): number {
  let at = 12;
  while (at + 8 <= file.length && file.toString('ascii', at, at + 4) !== 'data') at += 8 + file.readUInt32LE(at + 4);
  const end = Math.min(file.length, at + 8 + (at + 8 <= file.length ? file.readUInt32LE(at + 4) : 0));
  let peak = 0;
  for (let i = at + 8; i + 1 < end; i += 2) peak = Math.max(peak, Math.abs(file.readInt16LE(i)));
  return peak / 32768;
}
