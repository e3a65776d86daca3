import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultHud, type HudState } from '../shell-api';
import {
  linkLine,
  clockLine,
  filterJoinCode,
  joinCodeLine,
  loadingCount,
  loadingWidth,
  lobbyMessage,
  lobbyPathLine,
  lobbyTitle,
  matchNetNotice,
  padLabel,
  resultBody,
  rttText,
} from './format';
import { PlayerColors } from './tables';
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

test('lobby title follows the status; a full party only when nothing failed; a waiting guest has found its room', () => {
  const seats = (filled: number) => [0, 1, 2, 3].map((slot) => ({ slot, filled: slot < filled, you: slot === 0 }));
  const cases: [string, boolean, number, string][] = [
    ['failed', false, 4, 'Could not connect'],
    ['failed', true, 0, 'Could not connect'],
    ['connecting', false, 0, 'Finding the room'],
    ['connecting', true, 0, 'Waiting for the next match'],
    ['connected', true, 1, 'Waiting for the next match'],
    ['waiting', false, 4, 'Party full'],
    ['connected', false, 3, 'Waiting for players'],
  ];
  for (const [netStatus, netWaiting, filled, title] of cases) {
    assert.equal(lobbyTitle({ netStatus, netWaiting, lobbySeats: seats(filled) }), title, `${netStatus} ${netWaiting}`);
  }
  assert.equal(rttText(23.5), '24 ms');
  assert.equal(rttText(null), null);
});

test('lobby message: an error first, then the wait for the next match, then the role\'s hint', () => {
  const cases: [Partial<HudState>, string][] = [
    [{ netRole: 'guest', netWaiting: true }, 'Match in progress — you play the next one'],
    [{ netRole: 'guest', netWaiting: true, netError: 'Friend disconnected' }, 'Friend disconnected'],
    [{ netRole: 'guest' }, 'Hang on — you connect directly. Aura colors are blue, green, red, yellow.'],
    [{ netRole: 'host' }, 'Share the code. Shots travel peer-to-peer — the server only introduces you.'],
    // The guest's hint names the colours of the palette in use.
    [
      {
        netRole: 'guest',
        palette: ['Blue', 'Orange', 'Yellow', 'White'].map((name) => ({ ...PlayerColors[0]!, name })),
      },
      'Hang on — you connect directly. Aura colors are blue, orange, yellow, white.',
    ],
  ];
  for (const [fields, message] of cases) assert.equal(lobbyMessage({ ...defaultHud(), ...fields }), message);
});

test('connection line: direct, through a named TURN relay or through the host, with the round trip when known', () => {
  const cases: [Partial<HudState>, string | null][] = [
    [{ netStatus: 'connected', netDirect: true, netRtt: 23.6 }, 'Direct peer-to-peer · 24 ms'],
    [{ netStatus: 'connected', netDirect: true }, 'Direct peer-to-peer'],
    [{ netStatus: 'connected', netDirect: true, netTurn: 'turn.example.org', netRtt: 61 }, 'Through TURN relay turn.example.org · 61 ms'],
    // A TURN server of a link the relay has taken over says nothing of how the match goes.
    [{ netStatus: 'connected', netTurn: 'turn.example.org', netRtt: 81 }, "Through the host's relay · 81 ms"],
    [{ netStatus: 'connected' }, "Through the host's relay"],
    [{ netStatus: 'connecting', netRtt: 40 }, '40 ms'],
    [{ netStatus: 'connecting' }, null],
    [{ netStatus: 'waiting' }, null],
    [{ netStatus: 'failed', netRtt: Number.NaN }, null],
  ];
  for (const [fields, text] of cases) {
    const line = lobbyPathLine({ ...defaultHud(), ...fields });
    const shown = line && [line.path, line.rtt].filter((part) => part !== null).join(' · ');
    assert.equal(shown, text, JSON.stringify(fields));
  }
});

test('"Reconnecting…" shows in an online match while a peer is quiet, and nowhere else', () => {
  const cases: [HudState['mode'], boolean, string | null][] = [
    ['duel-online', true, 'Reconnecting…'],
    ['duel-online', false, null],
    ['duel-local', true, null],
  ];
  for (const [mode, netReconnecting, notice] of cases) {
    assert.equal(matchNetNotice({ mode, netReconnecting }), notice, `${mode} ${netReconnecting}`);
  }
});

test('a link reads its round trip coloured by quality, marked when TURN relays it, or "host relay" when the hub serves it', () => {
  const cases: [number | null, boolean, string, string, string][] = [
    [12, false, '', '12 ms', 'good'],
    [79.6, false, '', '80 ms', 'good'],
    [80, false, '', '80 ms', 'fair'],
    [149, false, '', '149 ms', 'fair'],
    [150, false, '', '150 ms', 'poor'],
    [null, false, '', '…', 'unknown'],
    [40, false, '10.0.0.9', 'TURN · 40 ms', 'good'],
    [null, false, '10.0.0.9', 'TURN · …', 'unknown'],
    [40, true, '', 'host relay', 'relay'],
    [null, true, '', 'host relay', 'relay'],
  ];
  for (const [rtt, relay, turn, text, quality] of cases) {
    assert.deepEqual(linkLine({ rtt, relay, turn }), { text, quality }, `${rtt} ${relay} ${turn}`);
  }
});

test('results body adds the floor only after a fatal fall in the climb', () => {
  const hud = { ...defaultHud(), score: 120, best: 400, floor: 3 };
  assert.equal(resultBody({ ...hud, mode: 'ascent', resultKey: 'fell' }), 'Score 120 · Best 400 · Floor 3');
  assert.equal(resultBody({ ...hud, mode: 'ascent', resultKey: 'cleared' }), 'Score 120 · Best 400');
  assert.equal(resultBody({ ...hud, mode: 'duel-local', resultKey: 'fell' }), 'Score 120 · Best 400');
});
