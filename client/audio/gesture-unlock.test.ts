import assert from 'node:assert/strict';
import { test } from 'node:test';

import { gestureEvents, GestureUnlock, type GestureTarget } from './gesture-unlock';

/** A window stand-in that keeps its listeners, and a switchable "audio is running". */
function setup() {
  const listeners = new Map<string, { run: () => void; options: AddEventListenerOptions }>();
  const target: GestureTarget = {
    addEventListener: (type, run, options) => void listeners.set(type, { run, options }),
    removeEventListener: (type, run) => {
      if (listeners.get(type)?.run === run) listeners.delete(type);
    },
  };
  const state = { running: false, unlocks: 0, pressed: [false, false] };
  const pads = () => [
    { buttons: state.pressed.map((pressed) => ({ pressed })) },
    null, // an empty slot of the browser's list
  ];
  const gestures = new GestureUnlock(
    target,
    () => {
      state.unlocks += 1;
    },
    () => state.running,
    pads,
  );
  return { gestures, listeners, state };
}

test('any key, click or touch anywhere unlocks while the audio does not run, and only then', () => {
  const { gestures, listeners, state } = setup();
  gestures.attach();
  assert.deepEqual([...listeners.keys()].sort(), [...gestureEvents].sort());
  for (const { options } of listeners.values()) assert.deepEqual(options, { capture: true, passive: true });
  for (const type of ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend']) {
    const before = state.unlocks;
    listeners.get(type)?.run();
    assert.equal(state.unlocks, before + 1, type);
  }
  state.running = true;
  for (const { run } of listeners.values()) run();
  assert.equal(state.unlocks, 5, 'nothing to do once it runs');
  // Suspended again (a phone's call took the audio): the next press brings it back.
  state.running = false;
  listeners.get('keydown')?.run();
  assert.equal(state.unlocks, 6);
  gestures.detach();
  assert.equal(listeners.size, 0);
});

test('a pad button counts when it goes down, once per press, while the audio does not run', () => {
  const { gestures, state } = setup();
  const frames: { pressed: boolean[]; running?: boolean; unlocks: number }[] = [
    { pressed: [false, false], unlocks: 0 },
    { pressed: [false, true], unlocks: 1 }, // down
    { pressed: [false, true], unlocks: 1 }, // held over frames
    { pressed: [true, true], unlocks: 1 }, // another button while one is held
    { pressed: [false, false], unlocks: 1 },
    { pressed: [true, false], unlocks: 2 }, // a second press
    { pressed: [false, false], running: true, unlocks: 2 },
    { pressed: [true, false], running: true, unlocks: 2 }, // audio runs: nothing to do
  ];
  for (const [i, { pressed, running = false, unlocks }] of frames.entries()) {
    state.pressed = pressed;
    state.running = running;
    gestures.pollPads();
    assert.equal(state.unlocks, unlocks, `frame ${i}`);
  }
});
