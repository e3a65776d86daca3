import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { FakeNet, type FakeChannel, type FakePeerConnection, type MeshProbe } from '../../tests/page/fake-net';
import { closeGraceMs, NetBridge } from './net-bridge';

const room = 'bv12345';

interface Batch {
  n: number;
  open: [boolean, boolean];
  direct: string[];
  ev: {
    k: string;
    from?: string;
    m?: unknown;
    ch?: string;
    ids?: string[];
    host?: string;
    list?: unknown[];
    at?: number;
  }[];
}

const ops = (...list: unknown[][]): string => JSON.stringify(list);
const join = (serial: number, selfId = 'g1', makeRoom = false): string =>
  ops(['join', serial, room, selfId, 'Guest', makeRoom]);

function bridgeOn(net: FakeNet): { bridge: NetBridge; take: () => Batch | null } {
  const bridge = new NetBridge(() => net.platform('bridge', []));
  const take = (): Batch | null => {
    const text = bridge.takeBatch();
    return text ? (JSON.parse(text) as Batch) : null;
  };
  return { bridge, take };
}

/** A bridge joined as g1, linked directly to the given meshes (made in this order). */
async function linked(net: FakeNet, ...ids: string[]): Promise<{ bridge: NetBridge; take: () => Batch | null; peers: MeshProbe[] }> {
  const peers = ids.map((id) => net.mesh(id, id));
  for (const peer of peers) await peer.mesh.join();
  const { bridge, take } = bridgeOn(net);
  bridge.run(join(1));
  for (let waited = 0; waited < 10_000; waited += 250) {
    await net.clock.advance(250);
    if (peers.every((peer) => peer.mesh.isDirect('g1'))) break;
  }
  assert.ok(peers.every((peer) => peer.mesh.isDirect('g1')), 'linked');
  await net.clock.advance(0);
  return { bridge, take, peers };
}

const channelOf = (pc: FakePeerConnection, label: string): FakeChannel =>
  pc.channels.find((c) => c.label === label) as FakeChannel;

describe('net bridge', () => {
  test('"join" opens a mesh for the room under the id and name given', async () => {
    const net = new FakeNet();
    const { bridge, take } = bridgeOn(net);
    assert.equal(take(), null, 'nothing to hand over before a session');
    bridge.run(join(4, 'g1', true));
    await net.clock.advance(0);
    assert.equal(bridge.active, true);
    assert.deepEqual(net.hub.posts('join', 'g1')[0]?.body, { op: 'join', room, peer: 'g1', name: 'Guest', make: true });
    assert.equal(net.hub.polls('g1')[0]?.url, `/api/rtc?room=${room}&peer=g1&name=Guest&since=0&busSince=0`);
    const batch = take();
    assert.equal(batch?.n, 4);
    assert.deepEqual(batch?.open, [false, false]);
    assert.deepEqual(batch?.direct, []);
    assert.deepEqual(
      batch?.ev.map((e) => [e.k, e.ids ?? e.list, e.host]),
      [
        ['peers', [], undefined],
        ['roster', ['g1'], 'g1'],
      ],
    );
  });

  test('ops for a replaced mesh are ignored, and its reports stay out of the batches', async () => {
    const net = new FakeNet();
    const { bridge, take, peers } = await linked(net, 'h1');
    const [host] = peers;
    bridge.run(join(2));
    await net.clock.advance(0);
    assert.equal(net.hub.posts('leave', 'g1').length, 1, 'the first mesh left the room');
    bridge.run(ops(['b', 1, 'old state'], ['s', 1, 'old reliable'], ['r', 1, 'old relay'], ['close', 1], ['r', 2, 'new relay']));
    await net.clock.advance(500);
    assert.deepEqual(
      net.hub.posts('bus', 'g1').map((p) => p.body['payload']),
      ['new relay'],
    );
    assert.equal(bridge.active, true, 'a stale "close" leaves the new mesh up');
    assert.ok(!host?.messages.some(([, m]) => String(m).startsWith('old')));
    const batch = take();
    assert.equal(batch?.n, 2);
    assert.ok(batch?.ev.every((e) => e.k !== 'msg'), 'nothing of the old link');
  });

  test('"close" drops the session at once and closes its mesh after the grace', async () => {
    const net = new FakeNet();
    const { bridge, take, peers } = await linked(net, 'h1');
    const [host] = peers;
    take();
    host?.mesh.send(JSON.stringify('heard before the close'));
    await net.clock.advance(0);
    bridge.run(ops(['s', 1, { t: 'bye' }], ['close', 1]));
    assert.equal(bridge.active, false);
    host?.mesh.send(JSON.stringify('heard during the grace'));
    await net.clock.advance(closeGraceMs - 1);
    assert.equal(take(), null, 'nothing of a closed session, heard before or after');
    assert.equal(net.hub.posts('leave', 'g1').length, 0, 'still up during the grace');
    assert.deepEqual(host?.messages.at(-1), ['g1', { t: 'bye' }, 'reliable']);
    await net.clock.advance(1);
    assert.equal(net.hub.posts('leave', 'g1').length, 1);
    assert.equal(take(), null);
  });

  test('a page that unloads closes at once and relays as a keep-alive request', async () => {
    const net = new FakeNet();
    const { bridge } = await linked(net, 'h1');
    bridge.run(ops(['r', 1, { t: 'bye' }], ['close', 1]), true);
    assert.equal(net.hub.posts('leave', 'g1').length, 1);
    assert.equal(net.hub.posts('bus', 'g1')[0]?.keepalive, true);
  });

  test('reports gathered between two frames come out once, in arrival order, with their times', async () => {
    const net = new FakeNet();
    const { take, peers } = await linked(net, 'h1');
    const [host] = peers;
    take();
    host?.mesh.send(JSON.stringify('r1'));
    host?.mesh.broadcast(JSON.stringify('s1'));
    await net.clock.advance(10);
    host?.mesh.send(JSON.stringify('r2'));
    host?.mesh.relay(JSON.stringify('bus1'));
    await net.clock.advance(2000); // the bridge's mesh polls the bus every 2 s once direct
    const batch = take();
    assert.deepEqual(
      batch?.ev.filter((e) => e.k === 'msg' || e.k === 'bus').map((e) => [e.k, e.m, e.ch ?? null]),
      [
        // Each message as its own JSON text, for the core to parse alone.
        ['msg', '"r1"', 'reliable'],
        ['msg', '"s1"', 'state'],
        ['msg', '"r2"', 'reliable'],
        ['bus', '"bus1"', null],
      ],
    );
    const times = batch?.ev.filter((e) => e.k === 'msg').map((e) => e.at) ?? [];
    assert.equal((times[2] ?? 0) - (times[0] ?? 0), 10);
    assert.deepEqual(take()?.ev, []);
  });

  test('a peer record names the TURN server its link goes through, for the core\'s connection line', async () => {
    const net = new FakeNet();
    net.rtc.onCreate = (pc) => {
      pc.stats = new Map<string, Record<string, unknown>>([
        ['t1', { type: 'transport', selectedCandidatePairId: 'p1' }],
        ['p1', { type: 'candidate-pair', nominated: true, localCandidateId: 'l1', remoteCandidateId: 'r1' }],
        ['l1', { type: 'local-candidate', candidateType: 'relay', url: 'turn:turn.example.org:3478?transport=udp' }],
        ['r1', { type: 'remote-candidate', candidateType: 'relay', address: '198.51.100.2' }],
      ]);
    };
    const { take } = await linked(net, 'h1');
    const reports = take()?.ev.filter((e) => e.k === 'peers') ?? [];
    assert.deepEqual(reports.at(-1)?.list, [{ id: 'h1', state: 'connected', rtt: null, turn: 'turn.example.org' }]);
  });

  test('"direct" lists exactly the peers reached over a live state channel', async () => {
    const net = new FakeNet();
    const { take, peers } = await linked(net, 'h1', 'g2');
    const [host, guest] = peers;
    const batch = take();
    assert.deepEqual([...(batch?.direct ?? [])].sort(), ['g2', 'h1']);
    assert.deepEqual(batch?.open, [true, true]);

    // The host's connection drops; the other guest's state channel closes.
    const toHost = host?.pc('g1').remotePc() as FakePeerConnection;
    toHost.setConnectionState('disconnected');
    assert.deepEqual(take()?.direct, ['g2']);
    const toGuest = guest?.pc('g1').remotePc() as FakePeerConnection;
    channelOf(toGuest, 'state').readyState = 'closed';
    const last = take();
    assert.deepEqual(last?.direct, []);
    assert.deepEqual(last?.open, [true, true], 'a channel may still read open on a dropped connection');
  });

  test('game messages cross the page as the text they were written in, both ways', async () => {
    const net = new FakeNet();
    const { bridge, take, peers } = await linked(net, 'h1');
    const [host] = peers;
    take();
    // Spacing, key order and brackets inside strings, as no re-encoding would keep them.
    const state = '{"z":1, "a":"]}\\"[","n":[1,{"k":"}"}]}';
    const reliable = '[ "s", {"b":2,"a":1} ]';
    bridge.run(`[["b",1,${state}],["s",1,${reliable}]]`);
    await net.clock.advance(0);
    const toHost = (label: string): string[] => channelOf(host?.pc('g1').remotePc() as FakePeerConnection, label).sent;
    assert.deepEqual(toHost('state').filter((f) => f.includes('"z"')), [`{"t":"d","d":${state}}`]);
    assert.deepEqual(toHost('reliable').filter((f) => f.includes('"s"')), [`{"t":"d","d":${reliable}}`]);

    const back = '{"t":"s",  "w":[{"x":-0.5e3}]}';
    host?.mesh.broadcast(back);
    await net.clock.advance(0);
    assert.deepEqual(
      take()?.ev.filter((e) => e.k === 'msg').map((e) => e.m),
      [back],
    );
  });

  test('malformed op text is ignored without throwing', async () => {
    const net = new FakeNet();
    const { bridge } = bridgeOn(net);
    const junk = [
      '',
      'not json',
      '{"join":1}',
      '7',
      '[1, null, "b", {}]',
      ops(['join']),
      ops(['join', '1', room, 'g1', 'Guest']),
      ops(['join', 1, 12345, 'g1', 'Guest']),
      ops(['join', 1, room, null, 'Guest']),
      ops(['join', 1, room, 'g1']),
      ops(['b', 1, 'x'], ['close', 1]),
    ];
    for (const text of junk) assert.doesNotThrow(() => bridge.run(text), text);
    await net.clock.advance(1000);
    assert.equal(bridge.active, false);
    assert.deepEqual(net.hub.requests, []);

    // Nor does junk disturb a running session.
    bridge.run(join(1, 'g1', true));
    await net.clock.advance(0); // in the room: what it relays has someone to reach
    for (const text of junk.slice(0, 5)) bridge.run(text);
    bridge.run(ops(['r'], ['r', '1', 'x'], ['zz', 1, 'x'], [null, 1], ['r', 1, 'kept']));
    await net.clock.advance(100);
    assert.equal(bridge.active, true);
    assert.deepEqual(net.hub.posts('bus').map((p) => p.body['payload']), ['kept']);
  });
});
