import assert from 'node:assert/strict';
import { test } from 'node:test';

import { playRumbles, type ActuatorLike, type RumblePad } from './rumble';

type Played = { pad: string; type: string; params: unknown };

function actuator(name: string, played: Played[], shape: Partial<ActuatorLike>): ActuatorLike {
  return {
    ...shape,
    playEffect: (type, params) => {
      played.push({ pad: name, type, params });
      return Promise.resolve('complete');
    },
  };
}

test('rumbles reach the connected standard pads that offer dual-rumble, by place', () => {
  const played: Played[] = [];
  const pads: (RumblePad | null)[] = [
    null, // an empty entry does not take a place
    { connected: true, mapping: 'standard', vibrationActuator: actuator('a', played, { effects: ['dual-rumble'] }) },
    { connected: false, mapping: 'standard', vibrationActuator: actuator('gone', played, { effects: ['dual-rumble'] }) },
    { connected: true, mapping: 'standard', vibrationActuator: actuator('b', played, { type: 'dual-rumble' }) },
    { connected: true, mapping: '', vibrationActuator: actuator('odd', played, { effects: ['dual-rumble'] }) },
    { connected: true, mapping: 'standard', vibrationActuator: actuator('trig', played, { effects: ['trigger-rumble'] }) },
    { connected: true, mapping: 'standard', vibrationActuator: null },
  ];
  const cases: { text: string; want: string[] }[] = [
    { text: '', want: [] },
    { text: '0:0.25:0.45:120', want: ['a'] },
    { text: '1:0.90:0.60:450 0:0.35:0.75:200', want: ['b', 'a'] },
    { text: '2:0.25:0.45:120 3:0.25:0.45:120 4:0.25:0.45:120 9:1:1:100', want: [] },
    { text: 'x:1:1:100', want: [] },
  ];
  for (const c of cases) {
    played.length = 0;
    const count = playRumbles(c.text, { getGamepads: () => pads });
    assert.deepEqual(played.map((p) => p.pad), c.want, c.text);
    assert.equal(count, c.want.length, c.text);
  }
  played.length = 0;
  playRumbles('1:0.90:0.60:450', { getGamepads: () => pads });
  assert.deepEqual(played[0]?.params, { startDelay: 0, duration: 450, strongMagnitude: 0.9, weakMagnitude: 0.6 });
  assert.equal(played[0]?.type, 'dual-rumble');
});

test('a browser without gamepads or with them blocked plays nothing', () => {
  assert.equal(playRumbles('0:1:1:100', {}), 0);
  const blocked = () => {
    throw new Error('blocked');
  };
  assert.equal(playRumbles('0:1:1:100', { getGamepads: blocked }), 0);
});
