import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FakeClock } from '../../tests/page/fake-clock';
import {
  defaultIceServers,
  fetchHostIceServers,
  hostIcePath,
  hostIceWaitMs,
  iceServersFor,
  pageIceServers,
  readHostIceServers,
  type IceFetch,
} from './ice-servers';

const turn = { urls: 'turn:turn.example.org:3478', username: 'ann', credential: 'p:w@d' };
const stun = { urls: 'stun:stun.example.org' };

test('the built-in list, the host\'s list in its place, and none at all with "?ice=none"', () => {
  assert.equal(defaultIceServers.length, 3);
  for (const server of defaultIceServers) assert.match(String(server.urls), /^stun:/);
  const cases: [string, RTCIceServer[] | null, readonly RTCIceServer[]][] = [
    ['', null, defaultIceServers],
    ['?ice=none', null, []],
    ['?lang=en&ice=none', null, []],
    ['?ice=default', null, defaultIceServers],
    ['?ice=', null, defaultIceServers],
    ['', [stun, turn], [stun, turn]],
    ['?join=12345', [], []],
    ['?ice=none', [stun, turn], []],
  ];
  for (const [search, fromHost, expected] of cases) {
    assert.deepEqual(iceServersFor(search, fromHost), expected, `${search} ${JSON.stringify(fromHost)}`);
  }
});

test('lists are handed out as copies', () => {
  const servers = iceServersFor('');
  (servers[0] as RTCIceServer).urls = 'stun:elsewhere';
  assert.notEqual(defaultIceServers[0]?.urls, 'stun:elsewhere');
  const host: RTCIceServer[] = [{ urls: ['stun:a.example', 'stun:b.example'] }];
  ((iceServersFor('', host)[0] as RTCIceServer).urls as string[]).push('stun:c.example');
  assert.deepEqual(host[0]?.urls, ['stun:a.example', 'stun:b.example']);
});

test('the body of /api/ice: a list of servers, or nothing the page can use', () => {
  const cases: [unknown, RTCIceServer[] | null][] = [
    [{ iceServers: [stun, turn] }, [stun, turn]],
    [{ iceServers: [] }, []],
    [{ iceServers: [{ ...stun, extra: 1 }] }, [stun]],
    [{ iceServers: null }, null],
    [{}, null],
    [null, null],
    ['<!doctype html>', null],
    [{ iceServers: 'stun:a.example' }, null],
    [{ iceServers: [{ urls: 5 }] }, null],
    [{ iceServers: [{ urls: '' }] }, null],
    [{ iceServers: [null] }, null],
    [{ iceServers: [{ urls: 'turn:t.example', username: 'ann' }] }, null],
    [{ iceServers: [{ urls: 'turn:t.example', username: 'ann', credential: 7 }] }, null],
  ];
  for (const [body, expected] of cases) assert.deepEqual(readHostIceServers(body), expected, JSON.stringify(body));
});

/** A host that answers /api/ice with `reply` (or fails, or never answers), and a clock to fire. */
function fakeHost(reply: { ok: boolean; body: unknown } | 'fails' | 'silent') {
  const asked: string[] = [];
  const clock = new FakeClock();
  const get: IceFetch = (url) => {
    asked.push(url);
    if (reply === 'fails') return Promise.reject(new TypeError('network'));
    if (reply === 'silent') return new Promise(() => undefined);
    return Promise.resolve({
      ok: reply.ok,
      json: async () => (typeof reply.body === 'string' ? JSON.parse(reply.body) : reply.body),
    });
  };
  const setTimer = (run: () => void, ms: number): unknown => clock.setTimeout(run, ms);
  return { asked, get, setTimer, clock };
}

test('asking the host: its list, or null when it has none, fails, answers the page or is silent', async () => {
  const cases: [string, Parameters<typeof fakeHost>[0], RTCIceServer[] | null][] = [
    ['a list', { ok: true, body: { iceServers: [turn] } }, [turn]],
    ['no setting', { ok: true, body: { iceServers: null } }, null],
    ['an error status', { ok: false, body: { iceServers: [turn] } }, null],
    ['an older host (the page)', { ok: true, body: '<!doctype html>' }, null],
    ['a failed request', 'fails', null],
    ['no answer in time', 'silent', null],
  ];
  for (const [what, reply, expected] of cases) {
    const host = fakeHost(reply);
    const answer = fetchHostIceServers(host.get, host.setTimer, hostIceWaitMs);
    if (reply === 'silent') await host.clock.advance(hostIceWaitMs);
    assert.deepEqual(await answer, expected, what);
    assert.deepEqual(host.asked, [hostIcePath], what);
  }
});

test("a page's list becomes the host's in place, before `ready`; \"?ice=none\" asks nothing", async () => {
  const host = fakeHost({ ok: true, body: { iceServers: [stun, turn] } });
  const page = pageIceServers('?join=12345', host.get, host.setTimer);
  const held = page.servers; // what a copied platform record holds
  assert.deepEqual(held, defaultIceServers);
  await page.ready;
  assert.deepEqual(held, [stun, turn]);

  const none = fakeHost({ ok: true, body: { iceServers: [stun, turn] } });
  const off = pageIceServers('?ice=none', none.get, none.setTimer);
  await off.ready;
  assert.deepEqual(off.servers, []);
  assert.deepEqual(none.asked, []);

  const silent = fakeHost('silent');
  const waiting = pageIceServers('', silent.get, silent.setTimer);
  await silent.clock.advance(hostIceWaitMs);
  await waiting.ready;
  assert.deepEqual(waiting.servers, defaultIceServers);
});
