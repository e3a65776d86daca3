import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { roomToKeep, withJoinCode } from './room-address';

describe('the room a reload comes back into', () => {
  test('only a guest still in its room keeps the code', () => {
    const guest = { netRole: 'guest', netCode: '12345', netStatus: 'connected', netHostLeft: false } as const;
    const cases = [
      [guest, '12345'],
      [{ ...guest, netStatus: 'connecting' }, '12345'],
      [{ ...guest, netStatus: 'waiting' }, '12345'],
      [{ ...guest, netStatus: 'failed' }, ''],
      [{ ...guest, netHostLeft: true }, ''],
      [{ ...guest, netRole: 'host' }, ''],
      [{ ...guest, netRole: null, netStatus: 'idle' }, ''],
      [{ ...guest, netCode: '' }, ''],
      [{ ...guest, netCode: '12a45' }, ''],
    ] as const;
    for (const [hud, kept] of cases) assert.equal(roomToKeep(hud), kept, JSON.stringify(hud));
  });

  test('the join code is set or dropped, and the other keys stay as they were', () => {
    const cases = [
      ['', '12345', '?join=12345'],
      ['?ice=none', '12345', '?ice=none&join=12345'],
      ['?ice=none&join=12345', '', '?ice=none'],
      ['?join=12345', '', ''],
      ['?join=54321', '12345', '?join=12345'],
      ['', '', ''],
    ] as const;
    for (const [search, code, after] of cases) assert.equal(withJoinCode(search, code), after, `${search} ${code}`);
  });
});
