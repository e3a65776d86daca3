// The synthesiser in Chromium, on the page served by the real host: its graph, voices, kill call,
// ducking and sequencer read from an instrumented audio context; effects, the kill call and one
// bar of music rendered offline and written to build/audio-proxy/ as WAVE files for listening.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { before, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame, origin } from '../harness';
import type { AudioLab, Render, Snapshot } from './lab-types';
import { heardEffects, injectLab, labSource, recordPageAudio } from './page-audio';
import { effectsOf, voicesOf, type Voice } from './voices';
import { testSample, wavPeak, writeWav } from './wav';

const session = hostAndBrowser();
const proxyDir = resolve('build/audio-proxy');

before(async () => {
  await labSource();
});

// The synthesiser needs the host's origin (for the kill sample) but not the game.
const screensAlone = '/?ui-test=screens';

/** A served page with the lab injected and recording. `sample` replaces the kill sample. */
async function openLab(sample?: Buffer | 'missing'): Promise<{ page: Page; errors: string[]; close(): Promise<void> }> {
  const { context, page, errors } = await openGame(session.browser, undefined, screensAlone);
  if (sample) {
    await page.route('**/sfx/kill.wav', (route) =>
      sample === 'missing'
        ? route.fulfill({ status: 404, body: 'not found' })
        : route.fulfill({ status: 200, contentType: 'audio/wav', body: sample }),
    );
  }
  await injectLab(page);
  return { page, errors, close: () => context.close() };
}

const sfxVoices = (snapshot: Snapshot): Voice[] => voicesOf(snapshot).filter((voice) => voice.bus === 'sfx');

/** The parts of a voice that its effect fixes, for comparison with a literal expectation. */
function shape(voice: Voice): string {
  const r = (x: number | null): string => (x === null ? '-' : String(Math.round(x * 1e6) / 1e6));
  return voice.source === 'tone'
    ? `tone ${voice.wave} ${r(voice.freq)}->${r(voice.slideTo)} ${r(voice.dur)}s gain ${r(voice.peak)}`
    : `noise band ${r(voice.freq)} ${r(voice.dur)}s gain ${r(voice.peak)}`;
}

test('unlock makes an interactive context with the mixing graph at its initial gains', async () => {
  const lab = await openLab();
  const cases = [
    ['standard', 'AudioContext'],
    ['prefixed', 'webkitAudioContext'],
  ] as const;
  for (const [provided, made] of cases) {
    const snapshot = await lab.page.evaluate((which) => {
      const audio = window.audioLab;
      audio.provide(which);
      audio.makeSynth();
      audio.mark();
      audio.synth().unlock();
      audio.synth().unlock(); // a second gesture builds nothing new
      return audio.snapshot();
    }, provided);
    assert.deepEqual(snapshot.contexts.at(-1), { made, options: { latencyHint: 'interactive' } }, provided);
    const { bus } = snapshot;
    assert.ok(bus, provided);
    const gains = snapshot.nodes.map((node) => [node.id, node.kind, node.params['gain']?.value ?? null, node.outputs]);
    const destination = snapshot.nodes.find((node) => node.kind === 'destination')?.id;
    const { master, music, sfx } = bus;
    assert.deepEqual(
      gains,
      [
        [master.id, 'gain', 0.85, [destination]],
        [destination, 'destination', null, []],
        [music.id, 'gain', 0.18, [master.id]],
        [sfx.id, 'gain', 0.55, [master.id]],
      ].sort((a, b) => Number(a[0]) - Number(b[0])),
      provided,
    );
  }
  await lab.page.waitForFunction(() => window.audioLab.synth().ctx?.state === 'running');

  const none = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    audio.provide('none');
    audio.makeSynth();
    audio.mark();
    const synth = audio.synth();
    synth.unlock({ music: true, sfx: true });
    synth.jump();
    synth.killCall();
    for (let i = 0; i < 40; i += 1) synth.tick(1 / 60);
    return { ...audio.snapshot(), unlocked: synth.unlocked };
  });
  assert.deepEqual([none.unlocked, none.bus, none.nodes, none.state.step], [false, null, [], 0]);
  assert.deepEqual(lab.errors, []);
  await lab.close();
});

test('the saved switches fade the buses with their time constants', async () => {
  const lab = await openLab();
  const snapshot = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    audio.provide('standard');
    audio.makeSynth({ now: 3 });
    audio.mark();
    audio.synth().unlock({ music: false, sfx: false });
    audio.setNow(4);
    audio.synth().setMusic(true);
    audio.synth().setSfx(true);
    return audio.snapshot();
  });
  assert.deepEqual(snapshot.bus?.music.params['gain']?.calls, [
    ['cancelScheduledValues', 3],
    ['setTargetAtTime', 0, 3, 0.04],
    ['cancelScheduledValues', 4],
    ['setTargetAtTime', 0.18, 4, 0.04],
  ]);
  assert.deepEqual(snapshot.bus?.sfx.params['gain']?.calls, [
    ['cancelScheduledValues', 3],
    ['setTargetAtTime', 0, 3, 0.02],
    ['cancelScheduledValues', 4],
    ['setTargetAtTime', 0.55, 4, 0.02],
  ]);
  await lab.close();
});

test('effects are built from fresh voices with their pitches, glides, envelopes and stops', async () => {
  const lab = await openLab();
  const tone = (wave: string, from: number, to: number, dur: number, gain: number) =>
    `tone ${wave} ${from}->${to} ${dur}s gain ${gain}`;
  const noise = (band: number, dur: number, gain: number) => `noise band ${band} ${dur}s gain ${gain}`;
  const cases: Array<[string, string | undefined, string[]]> = [
    ['shoot', 'bolt', [tone('sawtooth', 320, 144, 0.09, 0.1), noise(1800, 0.06, 0.12)]],
    ['shoot', 'bomb', [tone('sawtooth', 140, 63, 0.09, 0.1), noise(1800, 0.06, 0.12)]],
    ['shoot', 'frost', [tone('sawtooth', 680, 306, 0.09, 0.1), noise(1800, 0.06, 0.12)]],
    ['shoot', 'pierce', [tone('sawtooth', 880, 396, 0.09, 0.1), noise(1800, 0.06, 0.12)]],
    ['shoot', 'seeker', [tone('sawtooth', 320, 144, 0.09, 0.1), noise(1800, 0.06, 0.12)]],
    ['explode', undefined, [noise(180, 0.28, 0.4), tone('sawtooth', 90, 40, 0.3, 0.16)]],
    [
      'win',
      undefined,
      [tone('square', 392, 392, 0.15, 0.1), tone('square', 523, 523, 0.2, 0.1), tone('square', 659, 659, 0.28, 0.1)],
    ],
    ['wallJump', undefined, [tone('square', 380, 266, 0.08, 0.1), tone('triangle', 640, 1088, 0.1, 0.08)]],
    [
      'death',
      undefined,
      [noise(180, 0.16, 0.22), tone('sawtooth', 180, 50.4, 0.28, 0.18), tone('sine', 92, 41.4, 0.22, 0.16)],
    ],
  ];
  for (const [effect, kind, expected] of cases) {
    const name = `${effect} ${kind ?? ''}`;
    const snapshot = await lab.page.evaluate(
      ([id, arrow]) => {
        const audio = window.audioLab;
        audio.makeSynth({ now: 7.5, random: 0.5 });
        audio.synth().unlock();
        audio.mark();
        audio.synth().play(id, arrow);
        return audio.snapshot();
      },
      [effect, kind] as const,
    );
    const voices = sfxVoices(snapshot);
    assert.deepEqual(voices.map(shape), expected, name);
    for (const voice of voices) {
      assert.equal(voice.start, 7.5, name);
      assert.equal(voice.floor, 0.001, name);
      if (voice.source === 'tone') {
        assert.ok(Math.abs((voice.stop ?? 0) - (7.5 + voice.dur + 0.02)) < 1e-9, `${name}: stop time`);
      } else {
        assert.equal(voice.frames, Math.round(snapshot.sampleRate * voice.dur), `${name}: noise length`);
        assert.equal(voice.chain[1]?.type, 'bandpass', name);
        assert.equal(voice.stop, null, `${name}: noise ends with its buffer`);
      }
    }
    assert.equal(voicesOf(snapshot).length, voices.length, `${name}: every voice feeds the effects bus`);
  }
  const again = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    audio.mark();
    audio.synth().explode();
    audio.synth().explode();
    return audio.snapshot().nodes.length;
  });
  // noise: source, band-pass, envelope; tone: oscillator, envelope
  assert.equal(again, 2 * (3 + 2), 'each sound makes its own nodes');
  await lab.close();
});

test('with effects off no voice is made, and music and effects do not gate each other', async () => {
  const lab = await openLab();
  const result = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    audio.makeSynth({ now: 2 });
    const synth = audio.synth();
    synth.unlock({ music: true, sfx: false });
    audio.mark();
    const every = ['jump', 'double', 'wallJump', 'land', 'shoot', 'hit', 'explode', 'dodge', 'pickup', 'death'];
    for (const effect of [...every, 'killCall', 'ui', 'win']) synth.play(effect, 'bomb');
    const silent = audio.snapshot();
    for (let i = 0; i < 17; i += 1) synth.tick(1 / 60);
    const music = audio.snapshot();
    synth.unlock({ music: false, sfx: true });
    audio.mark();
    synth.jump();
    return { silent, music, effects: audio.snapshot() };
  });
  assert.deepEqual(result.silent.nodes, []);
  assert.equal(result.silent.state.lastKillT, -1, 'a muted kill call leaves no trace');
  assert.deepEqual(voicesOf(result.music).map((voice) => [voice.bus, voice.freq]), [['music', 110], ['music', 330]]);
  assert.deepEqual(effectsOf(result.effects), ['jump']);
  await lab.close();
});

test('a batch of core events plays each effect once, in order', async () => {
  const lab = await openLab('missing');
  const snapshot = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    audio.makeSynth({ now: 1 });
    audio.synth().unlock();
    audio.mark();
    audio.synth().playEvents([
      { effect: 'jump' },
      { effect: 'shoot', kind: 'pierce' },
      { effect: 'hit' },
      { effect: 'killCall' },
      { effect: 'death' },
      { effect: 'win' },
    ]);
    return audio.snapshot();
  });
  assert.deepEqual(effectsOf(snapshot), ['jump', 'shoot', 'hit', 'killCall', 'death', 'win']);
  await lab.close();
});

test('sounds made by a synthesiser the lab did not make are recorded from the first script and named', async () => {
  // The match-level check records the game's own synthesiser this way.
  const context = await session.browser.newContext();
  const page = await context.newPage();
  await recordPageAudio(page);
  await page.goto(`${origin}${screensAlone}`);
  await page.evaluate(() => {
    const Synth = window.audioLab.synth().constructor as new () => ReturnType<AudioLab['synth']>;
    const own = new Synth();
    own.unlock({ music: true, sfx: true });
    own.playEvents([{ effect: 'land' }, { effect: 'shoot', kind: 'bomb' }]);
    own.playEvents([{ effect: 'pickup' }, { effect: 'killCall' }]);
    for (let i = 0; i < 20; i += 1) own.tick(1 / 60); // music is not an effect
  });
  assert.deepEqual(await heardEffects(page), ['land', 'shoot', 'pickup', 'killCall']);
  await context.close();
});

test('the kill call plays the sample through its chain and echoes, one call per 0.07 s', async () => {
  const lab = await openLab(testSample(0.6));
  const runs = await lab.page.evaluate(async () => {
    const audio = window.audioLab;
    const gaps = [[0.05], [0.08], [0.05, 0.1], [0.069, 0.2]];
    const out: Array<{ gaps: number[]; snapshot: Snapshot }> = [];
    for (const times of gaps) {
      audio.makeSynth({ now: 5, random: 0.5 });
      audio.synth().unlock();
      await audio.synth().prefetch();
      audio.mark();
      audio.synth().killCall();
      for (const t of times) {
        audio.setNow(5 + t);
        audio.synth().killCall();
      }
      out.push({ gaps: times, snapshot: audio.snapshot() });
    }
    return out;
  });
  const samples = (snapshot: Snapshot): number => sfxVoices(snapshot).filter((v) => v.source === 'sample').length;
  const counts = runs.map(({ gaps, snapshot }) => [gaps, samples(snapshot)]);
  assert.deepEqual(counts, [
    [[0.05], 1],
    [[0.08], 2],
    [[0.05, 0.1], 2], // a merged call does not move the window
    [[0.069, 0.2], 2],
  ]);

  const snapshot = runs[0]?.snapshot as Snapshot;
  assert.equal(snapshot.state.killBuf, true);
  const [voice] = sfxVoices(snapshot);
  assert.ok(voice && voice.source === 'sample');
  assert.ok(Math.abs(voice.rate - 0.88) < 1e-6, `playback rate ${voice.rate}`);
  const filters = voice.chain
    .slice(1, -1)
    .map((node) => [node.type, node.params['frequency']?.value, node.params['gain']?.value, node.params['Q']?.value]);
  assert.deepEqual(filters, [
    ['highpass', 70, 0, 1], // Q 1: the graph's default
    ['lowshelf', 260, 8, 1],
    ['peaking', 1100, 3.2, 0.7],
    ['lowpass', 3900, 0, 1],
  ]);
  assert.deepEqual([voice.start, voice.peak, voice.floor, Math.round(voice.dur * 1e6) / 1e6], [5, 1.28, 0.001, 0.95]);
  const byId = new Map(snapshot.nodes.map((node) => [node.id, node]));
  const envelope = voice.chain.at(-1);
  const echoes = (envelope?.outputs ?? []).slice(1).map((id) => {
    const delay = byId.get(id);
    const lowPass = byId.get(delay?.outputs[0] ?? -1);
    const level = byId.get(lowPass?.outputs[0] ?? -1);
    const { delayTime } = delay?.params ?? {};
    const cutoff = lowPass?.params['frequency']?.value;
    return [delayTime?.value, delayTime?.maxValue, lowPass?.type, cutoff, level?.params['gain']?.value, level?.outputs];
  });
  const sfx = snapshot.bus?.sfx.id;
  assert.deepEqual(envelope?.outputs[0], sfx);
  assert.deepEqual(echoes, [
    [0.086, 0.4, 'lowpass', 1800, 0.38, [sfx]],
    [0.168, 0.4, 'lowpass', 1800, 0.2, [sfx]],
  ]);
  await lab.close();
});

test('without the sample the kill call is two tones; it ducks the music only while music is on', async () => {
  const lab = await openLab('missing');
  const runs = await lab.page.evaluate(async () => {
    const audio = window.audioLab;
    const out: Snapshot[] = [];
    for (const music of [true, false]) {
      audio.makeSynth({ now: 9 });
      audio.synth().unlock({ music, sfx: true });
      await audio.synth().prefetch();
      audio.mark();
      audio.setNow(9.5);
      audio.synth().killCall();
      out.push(audio.snapshot());
    }
    return out;
  });
  for (const snapshot of runs) {
    assert.equal(snapshot.state.killBuf, false);
    assert.deepEqual(sfxVoices(snapshot).map(shape), [
      'tone square 420->651 0.09s gain 0.12',
      'tone sawtooth 260->182 0.16s gain 0.1',
    ]);
  }
  assert.deepEqual(
    runs.map((snapshot) => snapshot.bus?.music.params['gain']?.calls),
    [
      [
        ['cancelScheduledValues', 9],
        ['setTargetAtTime', 0.18, 9, 0.04],
        ['cancelScheduledValues', 9.5],
        ['setTargetAtTime', 0.04, 9.5, 0.02],
        ['setTargetAtTime', 0.18, 9.98, 0.16],
      ],
      [
        ['cancelScheduledValues', 9],
        ['setTargetAtTime', 0, 9, 0.04],
      ],
    ],
    'ducked with music on; untouched with music off',
  );

  // Rendered: the duck holds the music low, it recovers, and switching the music off during a
  // duck keeps it off (the pending recovery is dropped).
  const gains = await lab.page.evaluate(async () => {
    const audio = window.audioLab;
    return {
      ducked: await audio.musicGainAfterDuck(null, 0.3),
      recovered: await audio.musicGainAfterDuck(null, 1.2),
      mutedDuringDuck: await audio.musicGainAfterDuck(0.3, 1.2),
    };
  });
  assert.ok(Math.abs(gains.ducked - 0.04) < 0.004, `ducked to ${gains.ducked}`);
  assert.ok(gains.recovered > 0.17 && gains.recovered < 0.181, `recovered to ${gains.recovered}`);
  assert.ok(Math.abs(gains.mutedDuringDuck) < 0.001, `muted during the duck: ${gains.mutedDuringDuck}`);
  await lab.close();
});

test('the sequencer steps every 0.28 s through its bar and resumes where it stopped', async () => {
  const lab = await openLab();
  const run = await lab.page.evaluate(() => {
    const audio = window.audioLab;
    let now = 20;
    audio.makeSynth({ now });
    const synth = audio.synth();
    synth.unlock();
    audio.mark();
    // Fixed steps of 1/60 s; the tick that made each music step.
    const ticks = (count: number): number[] => {
      const made: number[] = [];
      for (let i = 1; i <= count; i += 1) {
        now += 1 / 60;
        audio.setNow(now);
        const before = synth.step;
        synth.tick(1 / 60);
        if (synth.step !== before) made.push(i);
      }
      return made;
    };
    const first = ticks(17 * 10);
    const played = audio.snapshot();
    synth.setMusic(false);
    audio.mark();
    const off = { steps: ticks(300), step: synth.step, timer: synth.musicTimer, nodes: audio.snapshot().nodes.length };
    synth.setMusic(true);
    audio.mark();
    const resumed = ticks(17);
    return { first, played, off, resumed, after: audio.snapshot() };
  });
  assert.equal(run.first[0], 17, 'the first step comes after 0.28 s of ticks');
  assert.equal(run.first.length, 10);
  const voices = voicesOf(run.played);
  const bass = voices.filter((voice) => voice.wave === 'triangle');
  const lead = voices.filter((voice) => voice.wave === 'sine');
  assert.deepEqual(bass.map((voice) => voice.freq), [110, 110, 146, 98, 110, 130, 146, 82, 110, 110]);
  assert.deepEqual(lead.map((voice) => voice.freq), [330, 440, 440, 330, 330]);
  assert.deepEqual(
    lead.map((voice) => bass.findIndex((b) => b.start === voice.start)),
    [0, 2, 4, 6, 8],
    'the lead sounds with the even steps',
  );
  for (const [voices, want] of [
    [bass, { peak: 0.22, dur: 0.22, stop: 0.24 }],
    [lead, { peak: 0.07, dur: 0.18, stop: 0.2 }],
  ] as const) {
    for (const voice of voices) {
      assert.equal(voice.bus, 'music');
      assert.equal(voice.peak, want.peak);
      assert.ok(Math.abs(voice.dur - want.dur) < 1e-9 && Math.abs((voice.stop ?? 0) - voice.start - want.stop) < 1e-9);
      assert.equal(voice.slideTo, null);
    }
  }
  assert.deepEqual(run.off, { steps: [], step: 10, timer: run.off.timer, nodes: 0 });
  assert.ok(run.off.timer < 0.28);
  assert.equal(run.resumed.length, 1);
  const next = voicesOf(run.after);
  assert.deepEqual(
    next.map((voice) => [voice.wave, voice.freq]),
    [
      ['triangle', 146],
      ['sine', 440],
    ],
    'the tune goes on with step 10 (bar step 2)',
  );
  await lab.close();
});

const round = (x: number, digits = 4): number => Number(x.toFixed(digits));
const figures = (render: Render) => ({
  peak: round(render.peak),
  peakDb: round(20 * Math.log10(render.peak), 1),
  rms: round(render.rms),
  rmsDb: round(20 * Math.log10(render.rms), 1),
  audibleEnd: round(render.audibleEnd, 3),
});

test('rendered effects are audible and do not clip', async (t) => {
  const lab = await openLab('missing');
  const scenarios = [
    'effect:jump',
    'effect:double',
    'effect:wallJump',
    'effect:land',
    'effect:shoot:bolt',
    'effect:shoot:bomb',
    'effect:shoot:pierce',
    'effect:hit',
    'effect:explode',
    'effect:dodge',
    'effect:pickup',
    'effect:death',
    'effect:ui',
    'effect:win',
    'killCall',
  ];
  for (const scenario of scenarios) {
    const render = await lab.page.evaluate((name) => window.audioLab.renderOffline(0.5, name), scenario);
    t.diagnostic(`${scenario} ${JSON.stringify(figures(render))}`);
    assert.ok(render.peak > 0.005, `${scenario} is not silent: peak ${render.peak}`);
    assert.ok(render.peak < 1, `${scenario} does not clip: peak ${render.peak}`);
    assert.ok(render.audibleEnd > 0.02 && render.audibleEnd < 0.4, `${scenario} ends: ${render.audibleEnd} s`);
  }
  await lab.close();
});

test('listen by proxy: the kill call and one bar of music, written as WAVE files', async (t) => {
  const report: Record<string, unknown> = {};
  const save = (name: string, render: Render, extra: Record<string, unknown> = {}): void => {
    writeWav(join(proxyDir, `${name}.wav`), render.samples, render.sampleRate);
    report[name] = { ...figures(render), seconds: round(render.samples.length / render.sampleRate, 3), ...extra };
    t.diagnostic(`${name} ${JSON.stringify(report[name])}`);
  };

  // The kill call with whatever the host serves (the sample, or the fallback when it is missing),
  // one bar of the tune, and the fallback on its own. All are written before anything is judged.
  const served = await openLab();
  const reply = await fetch(`${origin}/sfx/kill.wav`);
  const samplePeak = reply.ok ? round(wavPeak(Buffer.from(await reply.arrayBuffer()))) : null;
  const kill = await served.page.evaluate(() => window.audioLab.renderOffline(1.4, 'killCall', 0.5));
  save('kill-call', kill, { sample: kill.sample, samplePeak });
  const bar = await served.page.evaluate(() => window.audioLab.renderOffline(2.24, 'musicBar'));
  save('music-bar', bar);
  await served.close();
  const missing = await openLab('missing');
  const fallback = await missing.page.evaluate(() => window.audioLab.renderOffline(0.4, 'killCall', 0.5));
  save('kill-call-fallback', fallback, { sample: fallback.sample });
  await missing.close();
  writeFileSync(join(proxyDir, 'figures.json'), `${JSON.stringify(report, null, 2)}\n`);

  assert.equal(kill.sample, samplePeak !== null, 'the served sample is decoded');
  if (kill.sample && samplePeak !== null) {
    const headroom = round((samplePeak * 0.9) / kill.peak, 2);
    assert.ok(
      kill.peak < 1,
      `the kill call clips: peak ${round(kill.peak)} from a sample peaking at ${samplePeak} of full scale; ` +
        `a sample peaking at ${headroom} or less stays below 0.9`,
    );
    assert.ok(kill.peak > 0.1, `kill call peak ${kill.peak}`);
    assert.ok(kill.rms > 0.01 && kill.rms < 0.5, `kill call rms ${kill.rms}`);
    assert.ok(kill.audibleEnd > 0.5 && kill.audibleEnd < 1.3, `kill call lasts ${kill.audibleEnd} s`);
  }
  // Bass and lead together reach at most 0.85 × 0.18 × (0.22 + 0.07) ≈ 0.044 full scale.
  assert.ok(bar.peak > 0.02 && bar.peak < 0.045, `music peak ${bar.peak}`);
  assert.ok(bar.rms > 0.003 && bar.rms < 0.02, `music rms ${bar.rms}`);
  assert.ok(bar.audibleEnd > 2.01 && bar.audibleEnd <= 2.24, `the last step (at 1.96 s) ends at ${bar.audibleEnd} s`);
  assert.equal(fallback.sample, false);
  assert.ok(fallback.peak > 0.02 && fallback.peak < 1, `fallback peak ${fallback.peak}`);
  assert.ok(fallback.audibleEnd > 0.1 && fallback.audibleEnd < 0.25, `fallback lasts ${fallback.audibleEnd} s`);
});
