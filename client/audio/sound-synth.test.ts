import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createPageAudioContext, type SynthContext } from './context';
import { SoundSynth, type SoundSynthOptions } from './sound-synth';
import { EffectIds } from './tables';
import { FakeContext } from '../../tests/page/fake-context';

function synthWith(fake: FakeContext, options: SoundSynthOptions = {}): SoundSynth {
  return new SoundSynth({ createContext: () => fake as unknown as SynthContext, ...options });
}

const wavBytes = (): ArrayBuffer => new Uint8Array(64).fill(7).buffer;
const serve = (status: number, fetched: string[] = []) => (url: string) => {
  fetched.push(url);
  return Promise.resolve(new Response(status === 200 ? wavBytes() : 'missing', { status }));
};

function playEverything(synth: SoundSynth): void {
  for (const effect of EffectIds) synth.play(effect, 'bomb');
  synth.killCall();
  for (let i = 0; i < 60; i += 1) synth.tick(1 / 60);
}

test('before the first unlock every operation is silent and makes no context', () => {
  let made = 0;
  const synth = new SoundSynth({
    createContext: () => {
      made += 1;
      return null;
    },
  });
  synth.setMusic(false);
  synth.setSfx(false);
  playEverything(synth);
  synth.resume();
  assert.equal(made, 0);
  assert.equal(synth.ctx, null);
  assert.equal(synth.step, 0);
  assert.equal(synth.musicTimer, 0);
  assert.deepEqual([synth.musicOn, synth.sfxOn], [false, false], 'the switches are stored all the same');
});

test('without audio support unlock leaves the synthesiser silent and every call harmless', () => {
  const synth = new SoundSynth(); // node has no AudioContext
  synth.unlock({ music: true, sfx: true });
  playEverything(synth);
  assert.equal(synth.unlocked, false);
  assert.equal(synth.bus, null);
});

test('the page context comes from the standard constructor, else the prefixed one, else none', () => {
  const scope = globalThis as Record<string, unknown>;
  class Standard extends FakeContext {}
  class Prefixed extends FakeContext {}
  class Refusing {
    constructor() {
      throw new Error('NotSupportedError');
    }
  }
  const cases: Array<[string, Record<string, unknown>, unknown]> = [
    ['both', { AudioContext: Standard, webkitAudioContext: Prefixed }, Standard],
    ['prefixed only', { webkitAudioContext: Prefixed }, Prefixed],
    ['none', {}, null],
    ['refused', { AudioContext: Refusing }, null],
  ];
  try {
    for (const [name, globals, expected] of cases) {
      delete scope['AudioContext'];
      delete scope['webkitAudioContext'];
      Object.assign(scope, globals);
      const ctx = createPageAudioContext() as unknown as FakeContext | null;
      if (expected === null) {
        assert.equal(ctx, null, name);
      } else {
        assert.ok(ctx instanceof (expected as typeof FakeContext), name);
        assert.deepEqual(ctx.options, { latencyHint: 'interactive' }, name);
      }
    }
  } finally {
    delete scope['AudioContext'];
    delete scope['webkitAudioContext'];
  }
});

test('switches set before unlock leave the graph at its initial gains until applied', () => {
  const fake = new FakeContext();
  const synth = synthWith(fake);
  synth.setMusic(false);
  synth.unlock();
  const [master, music, sfx] = fake.nodes;
  assert.deepEqual(
    [master?.gain.value, music?.gain.value, sfx?.gain.value],
    [0.85, 0.18, 0.55],
  );
  assert.deepEqual(music?.gain.calls, []);
  fake.currentTime = 2;
  synth.unlock({ music: false, sfx: true });
  assert.deepEqual(music?.gain.calls, [
    ['cancelScheduledValues', 2],
    ['setTargetAtTime', 0, 2, 0.04],
  ]);
  assert.deepEqual(sfx?.gain.calls, [
    ['cancelScheduledValues', 2],
    ['setTargetAtTime', 0.55, 2, 0.02],
  ]);
  assert.equal(fake.nodes.length, 3, 'a later unlock builds no second graph');
});

test('every unlock and every resume wakes a suspended context, and only a suspended one', () => {
  const fake = new FakeContext();
  const synth = synthWith(fake);
  synth.resume();
  assert.equal(fake.resumeCalls, 0);
  synth.unlock();
  assert.equal(fake.resumeCalls, 1);
  synth.unlock();
  synth.resume();
  assert.equal(fake.resumeCalls, 1, 'running: left alone');
  fake.state = 'suspended'; // the page was hidden
  synth.resume();
  fake.state = 'suspended';
  synth.unlock();
  assert.equal(fake.resumeCalls, 3);
});

test('the kill sample is fetched once, kept, and decoded on a copy once a context exists', async () => {
  const fake = new FakeContext();
  const fetched: string[] = [];
  const synth = synthWith(fake, { fetch: serve(200, fetched) });
  const first = synth.prefetch();
  assert.equal(synth.prefetch(), first);
  await first;
  assert.deepEqual(fetched, ['/sfx/kill.wav']);
  assert.equal(synth.killRaw?.byteLength, 64);
  assert.deepEqual(fake.decodeInputs, [], 'no context yet: nothing decoded');
  synth.unlock();
  await synth.prefetch();
  await new Promise((done) => setTimeout(done, 0));
  assert.deepEqual(fake.decodeInputs, [64]);
  assert.equal(synth.killRaw?.byteLength, 64, 'the kept bytes survive the decode');
  assert.ok(synth.killBuf);
  synth.unlock();
  await new Promise((done) => setTimeout(done, 0));
  assert.deepEqual(fake.decodeInputs, [64], 'decoded once only');
});

test('a failed decode is retried on every unlock with fresh bytes until it succeeds', async () => {
  const fake = new FakeContext();
  fake.decodable = false;
  const synth = synthWith(fake, { fetch: serve(200) });
  synth.unlock();
  await synth.prefetch(); // arrives after the unlock: decoded at once, and fails
  assert.equal(synth.killBuf, null);
  synth.unlock();
  await new Promise((done) => setTimeout(done, 0));
  fake.decodable = true;
  synth.unlock();
  await new Promise((done) => setTimeout(done, 0));
  assert.deepEqual(fake.decodeInputs, [64, 64, 64]);
  assert.ok(synth.killBuf);
});

test('without the sample the kill call plays the two fallback tones', async () => {
  const failures: Array<[string, SoundSynthOptions['fetch']]> = [
    ['not found', serve(404)],
    ['unreachable', () => Promise.reject(new TypeError('Failed to fetch'))],
  ];
  for (const [name, fetch] of failures) {
    const fake = new FakeContext();
    const synth = synthWith(fake, fetch ? { fetch } : {});
    await synth.prefetch();
    synth.unlock();
    synth.killCall();
    assert.equal(synth.killRaw, null, name);
    const tones = fake.oscillators().map((osc) => [osc.type, osc.frequency.calls]);
    assert.deepEqual(
      tones,
      [
        ['square', [['setValueAtTime', 420, 0], ['exponentialRampToValueAtTime', 420 * 1.55, 0.09]]],
        ['sawtooth', [['setValueAtTime', 260, 0], ['exponentialRampToValueAtTime', 260 * 0.7, 0.16]]],
      ],
      name,
    );
  }
});

test('the core\'s events play once each, in order; unknown ids are ignored', () => {
  const fake = new FakeContext();
  const synth = synthWith(fake);
  synth.unlock();
  synth.playEvents([
    { effect: 'jump' },
    { effect: 'shoot', kind: 'frost' },
    { effect: 'no-such-effect' },
    { effect: 'shoot' },
    { effect: 'win' },
    { effect: 'constructor' },
  ]);
  const starts = fake.oscillators().map((osc) => osc.frequency.calls[0]?.[1]);
  assert.deepEqual(starts, [420, 680, 320, 392, 523, 659]);
});

test('noise voices and the kill call\'s pitch draw from the injected random source', async () => {
  const draws = [0.25, 0.75, 0.5];
  let next = 0;
  const fake = new FakeContext();
  const synth = synthWith(fake, { fetch: serve(200), random: () => draws[next++ % draws.length] ?? 0 });
  synth.unlock();
  await synth.prefetch();
  synth.land();
  const noise = fake.nodes.find((node) => node.kind === 'bufferSource')?.buffer;
  assert.equal(noise?.length, Math.round(48000 * 0.08));
  assert.deepEqual([...(noise?.data.subarray(0, 4) ?? [])], [-0.5, 0.5, 0, -0.5]);
  next = 1;
  synth.killCall();
  const sample = fake.nodes.filter((node) => node.kind === 'bufferSource').at(-1);
  assert.equal(sample?.playbackRate.value, 0.86 + 0.75 * 0.04);
});

test('time steps that are not a positive finite number are ignored', () => {
  const fake = new FakeContext();
  const synth = synthWith(fake);
  synth.unlock();
  for (const dt of [Number.NaN, -1, Number.POSITIVE_INFINITY, 0]) synth.tick(dt);
  assert.equal(synth.musicTimer, 0);
  for (let i = 0; i < 17; i += 1) synth.tick(1 / 60);
  assert.equal(synth.step, 1, 'the tune still runs on');
});

test('the voices of one sound start together while the context clock moves on', () => {
  const fake = new FakeContext();
  let clock = 1;
  Object.defineProperty(fake, 'currentTime', { get: () => (clock += 0.003) }); // one render quantum per read
  const synth = synthWith(fake, { fetch: serve(404) });
  synth.unlock({ music: true, sfx: true });
  const starts = (): number[] => {
    const made = fake.nodes.splice(0).filter((node) => node.kind === 'oscillator' || node.kind === 'bufferSource');
    return [...new Set(made.map((node) => node.started ?? Number.NaN))];
  };
  starts();
  synth.death();
  assert.equal(starts().length, 1, 'death');
  synth.killCall();
  assert.equal(starts().length, 1, 'kill call');
  const duck = (synth.bus?.music.gain as unknown as FakeContext['destination']['gain']).calls.slice(-3);
  assert.deepEqual(
    duck.map((call) => call[call[0] === 'cancelScheduledValues' ? 1 : 2]),
    [synth.lastKillT, synth.lastKillT, synth.lastKillT + 0.48],
    'the duck starts with the call',
  );
  for (let i = 0; i < 17; i += 1) synth.tick(1 / 60);
  assert.equal(starts().length, 1, 'bass and lead');
});
