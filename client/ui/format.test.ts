import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultHud } from '../shell-api';
import {
  clockLine,
  filterJoinCode,
  joinCodeLine,
  loadingCount,
  loadingWidth,
  lobbyTitle,
  padLabel,
  resultBody,
  rttText,
} from './format';
test('pad chip counts in the singular only for one pad', () => {
  assert.deepEqual([0, 1, 2, 4].map(padLabel), ['0 pads', '1 pad', '2 pads', '4 pads']);
});

test('join code keeps digits only, at most five, and counts what is missing', () => {
  const cases: Array<[string, string, string]> = [
    ['', '', '5 digits left'],
    ['12a3', '123', '2 digits left'],
    ['1234', '1234', '1 digit left'],
    ['12345', '12345', 'Ready to join'],
    ['123456', '12345', 'Ready to join'],
    [' 9-8.7 6e5', '98765', 'Ready to join'],
  ];
  for (const [typed, code, line] of cases) {
    assert.equal(filterJoinCode(typed), code, typed);
    assert.equal(joinCodeLine(code), line, typed);
  }
});

test('the crown clock shows whole seconds left, never below 0, with "Sudden " in sudden death', () => {
  assert.equal(clockLine(85.2, false), '5s');
  assert.equal(clockLine(0, false), '90s');
  assert.equal(clockLine(90, false), '0s');
  assert.equal(clockLine(97.5, false), '0s');
  assert.equal(clockLine(72.01, true), 'Sudden 18s');
});

test('loading bar: 12 % before a total, at least 8 %, and the count or "Starting"', () => {
  assert.equal(loadingWidth(0, 0), 12);
  assert.equal(loadingWidth(0, 23), 8);
  assert.equal(loadingWidth(23, 23), 100);
  assert.ok(Math.abs(loadingWidth(12, 23) - 52.17) < 0.01);
  assert.equal(loadingCount(0, 0), 'Starting');
  assert.equal(loadingCount(5, 23), '5 / 23');
});

test('lobby title follows the status, and a full party only when nothing failed', () => {
  const seats = (filled: number) => [0, 1, 2, 3].map((slot) => ({ slot, filled: slot < filled, you: slot === 0 }));
  assert.equal(lobbyTitle({ netStatus: 'failed', lobbySeats: seats(4) }), 'Could not connect');
  assert.equal(lobbyTitle({ netStatus: 'connecting', lobbySeats: seats(0) }), 'Finding the room');
  assert.equal(lobbyTitle({ netStatus: 'waiting', lobbySeats: seats(4) }), 'Party full');
  assert.equal(lobbyTitle({ netStatus: 'connected', lobbySeats: seats(3) }), 'Waiting for players');
  assert.equal(rttText(23.5), '24 ms');
  assert.equal(rttText(null), null);
});

test('results body adds the floor only after a fatal fall in the climb', () => {
  const hud = { ...defaultHud(), score: 120, best: 400, floor: 3 };
  assert.equal(resultBody({ ...hud, mode: 'ascent', resultKey: 'fell' }), 'Score 120 · Best 400 · Floor 3');
  assert.equal(resultBody({ ...hud, mode: 'ascent', resultKey: 'cleared' }), 'Score 120 · Best 400');
  assert.equal(resultBody({ ...hud, mode: 'duel-local', resultKey: 'fell' }), 'Score 120 · Best 400');
});
