import assert from 'node:assert/strict';
import { test } from 'node:test';

import { NeutralPad, PadNav, samplePad, type NavAction, type PadSample } from './pad-nav';

const frame = 1 / 60;

/** Runs the pad for `seconds` of 60-Hz frames and returns the time of each action. */
function hold(nav: PadNav, pad: PadSample, seconds: number, start = 0): Array<[number, NavAction]> {
  const out: Array<[number, NavAction]> = [];
  const frames = Math.round(seconds / frame);
  for (let i = 0; i < frames; i++) {
    for (const action of nav.step(frame, pad, true)) out.push([start + i * frame, action]);
  }
  return out;
}

test('a held direction acts at once, again after 0.28 s, then every 0.14 s', () => {
  const nav = new PadNav();
  const times = hold(nav, { ...NeutralPad, v: 1 }, 0.75).map(([t]) => t);
  // The first act is on the first frame; the repeats land within a frame of 0.28 s and 0.42 s...
  assert.equal(times.length, 5);
  const expected = [0, 0.28, 0.42, 0.56, 0.7];
  times.forEach((t, i) => assert.ok(Math.abs(t - (expected[i] as number)) <= frame + 1e-9, `act ${i} at ${t}`));
});

test('long frames count as 0.05 s, so a stall does not fire a burst of repeats', () => {
  const nav = new PadNav();
  const down = { ...NeutralPad, v: 1 };
  assert.deepEqual(nav.step(0, down, true), ['down']);
  // Five 2-s frames count 0.25 s; the sixth reaches 0.30 s, past the 0.28-s delay.
  for (let i = 0; i < 5; i++) assert.deepEqual(nav.step(2, down, true), [], `frame ${i}`);
  assert.deepEqual(nav.step(2, down, true), ['down']);
  assert.deepEqual(nav.step(2, down, true), []);
  assert.deepEqual(nav.step(2, down, true), []);
  assert.deepEqual(nav.step(2, down, true), ['down']); // 0.45 s, past 0.28 + 0.14
});

test('changing direction acts at once; releasing does nothing', () => {
  const nav = new PadNav();
  assert.deepEqual(nav.step(frame, { ...NeutralPad, v: 1 }, true), ['down']);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, v: -1 }, true), ['up']);
  assert.deepEqual(nav.step(frame, NeutralPad, true), []);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, h: -1 }, true), ['left']);
});

test('after a confirm or back, no confirm until A and Start are both released', () => {
  const nav = new PadNav();
  const a = { ...NeutralPad, a: true };
  assert.deepEqual(nav.step(frame, a, true), ['confirm']);
  assert.deepEqual(nav.step(frame, a, true), []);
  // Start pressed while A is still held: latched.
  assert.deepEqual(nav.step(frame, { ...a, start: true }, true), []);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, start: true }, true), []);
  assert.deepEqual(nav.step(frame, NeutralPad, true), []);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, start: true }, true), ['start']);
  nav.step(frame, NeutralPad, true);
  // Back latches confirm too while A is pressed in the same frame.
  assert.deepEqual(nav.step(frame, { ...NeutralPad, b: true, a: true }, true), ['back']);
});

test('buttons held through a match do not fire when a menu comes up', () => {
  const nav = new PadNav();
  nav.step(frame, NeutralPad, false);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, a: true, lb: true }, false), []);
  nav.reset(); // the screen changed to "paused"
  assert.deepEqual(nav.step(frame, { ...NeutralPad, a: true, lb: true }, true), []);
  assert.deepEqual(nav.step(frame, { ...NeutralPad, rb: true }, true), ['rb']);
});

test('the standard layout: stick plus d-pad, thresholds at ±0.5, missing parts read as idle', () => {
  const button = (pressed: boolean) => ({ pressed });
  const buttons = Array.from({ length: 17 }, () => button(false));
  const pad = (axes: number[], held: number[]) => ({
    axes,
    buttons: buttons.map((b, i) => (held.includes(i) ? button(true) : b)),
  });
  assert.deepEqual(samplePad(pad([0.4, 0.6], [])), { ...NeutralPad, h: 0, v: 1 });
  assert.deepEqual(samplePad(pad([0, 0], [12, 15])), { ...NeutralPad, h: 1, v: -1 });
  assert.deepEqual(samplePad(pad([-0.3, 0], [14])), { ...NeutralPad, h: -1 });
  assert.deepEqual(samplePad(pad([0, 0.8], [12])), NeutralPad); // 0.8 − 1 = −0.2
  assert.deepEqual(samplePad(pad([], [0, 1, 4, 5, 9])), { ...NeutralPad, a: true, b: true, lb: true, rb: true, start: true });
  assert.deepEqual(samplePad({ axes: [], buttons: [] }), NeutralPad);
  assert.deepEqual(samplePad(null), NeutralPad);
});
