import assert from 'node:assert/strict';
import { test } from 'node:test';

import { defaultIceServers, iceServersFor } from './ice-servers';

test('three STUN servers and no relay by default; none at all with "?ice=none"', () => {
  assert.equal(defaultIceServers.length, 3);
  for (const server of defaultIceServers) assert.match(String(server.urls), /^stun:/);
  const cases: [string, number][] = [
    ['', 3],
    ['?ice=none', 0],
    ['?lang=en&ice=none', 0],
    ['?ice=default', 3],
    ['?ice=', 3],
  ];
  for (const [search, count] of cases) assert.equal(iceServersFor(search).length, count, search);
});

test('the default list is handed out as copies', () => {
  const servers = iceServersFor('');
  (servers[0] as RTCIceServer).urls = 'stun:elsewhere';
  assert.notEqual(defaultIceServers[0]?.urls, 'stun:elsewhere');
});
