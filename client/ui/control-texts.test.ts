import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultControls as defaults } from '../../tests/page/default-controls';
import { howToPoints, localDuelLine, orList, padFooterLine } from './control-texts';
import { keyLabel } from './key-names';
import { HowToPoints, MenuItems } from './tables';

test('keys are named as the layout types them, else by their code', () => {
  const french = new Map([
    ['KeyW', 'z'],
    ['KeyA', 'q'],
    ['Slash', '!'],
    ['Space', ' '],
  ]);
  const cases: Array<[string, Map<string, string> | null, string]> = [
    ['KeyW', null, 'W'],
    ['KeyW', french, 'Z'],
    ['Slash', french, '!'],
    ['Slash', null, '/'],
    ['Space', french, 'Space'], // a blank from the layout is no name
    ['ShiftLeft', null, 'Shift'],
    ['ArrowUp', french, '↑'],
    ['Digit7', null, '7'],
    ['Numpad0', null, 'Num 0'],
    ['NumpadEnter', null, 'Num Enter'],
    ['F9', null, 'F9'],
    ['IntlRo', null, 'IntlRo'],
  ];
  for (const [code, layout, name] of cases) assert.equal(keyLabel(code, layout), name, code);
});

test('with the default bindings every text reads as it always has', () => {
  assert.deepEqual(howToPoints(defaults(), null), HowToPoints);
  const us = new Map([
    ['KeyW', 'w'],
    ['KeyA', 'a'],
    ['KeyS', 's'],
    ['KeyD', 'd'],
    ['KeyJ', 'j'],
    ['KeyQ', 'q'],
    ['KeyE', 'e'],
    ['Slash', '/'],
  ]);
  assert.deepEqual(howToPoints(defaults(), us), HowToPoints);
  assert.equal(localDuelLine(defaults(), us), MenuItems.find((m) => m.id === 'duel-local')?.description);
  assert.equal(padFooterLine(defaults()), 'A jump, X or RT shoot, B dodge, Y cycle arrows.');
  // Before the core reports bindings, the fixed texts.
  assert.deepEqual(howToPoints(null, null), HowToPoints);
});

test('rebound keys, a French layout and rebound pad buttons show in the texts', () => {
  const c = defaults();
  c.keys[0].aimUp = ['KeyI'];
  c.keys[0].shoot = ['ControlLeft'];
  c.keys[0].dodge = [];
  c.keys[1].left = ['KeyJ'];
  c.keys[1].right = ['KeyL'];
  c.keys[1].down = ['KeyK'];
  c.keys[1].jump = ['Space'];
  c.pad.shoot = [7];
  c.pad.dodge = [6, 1];
  c.pad.cycleLeft = [14];
  c.pad.cycleRight = [15];
  c.pad.jump = [];
  const french = new Map([
    ['KeyW', 'z'],
    ['KeyA', 'q'],
    ['KeyS', 's'],
    ['KeyD', 'd'],
    ['KeyI', 'i'],
    ['KeyJ', 'j'],
    ['KeyK', 'k'],
    ['KeyL', 'l'],
    ['KeyQ', 'a'],
    ['KeyE', 'e'],
    ['Slash', '!'],
  ]);
  const how = howToPoints(c, french);
  assert.match(how[0]!, /^Move with ZQSD or the left stick\. Aim with/);
  assert.match(how[1]!, /^Hold up \(I, stick, or mouse\)/);
  assert.equal(how[5], 'Shoot with Ctrl, click, or RT. Dodge with LT or B.');
  assert.match(how[6]!, /^Cycle arrows with A\/E or D-pad left\/D-pad right\. Bomb/);
  assert.equal(how[7], 'Local duel: player 2 uses a second pad, or JLK, Space to jump, ! to shoot.');
  assert.equal(localDuelLine(c, french), 'Up to four. Pads, or ZQSD plus JLK.');
  assert.equal(padFooterLine(c), 'RT shoot, LT or B dodge, D-pad right cycle arrows.');
});

test('lists join with "or"', () => {
  assert.deepEqual([[], ['J'], ['J', 'B'], ['J', 'click', 'X', 'RT']].map(orList), ['', 'J', 'J or B', 'J, click, X, or RT']);
});
