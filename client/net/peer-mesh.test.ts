import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { pingEveryMs } from './peer-mesh';
import { FakeNet, type FakeChannel, type FakePeerConnection, type MeshProbe } from '../../tests/page/fake-net';

const room = 'bv12345';

/** Meshes that have joined, in order, on one fake world. */
async function joined(net: FakeNet, ...ids: string[]): Promise<MeshProbe[]> {
  const probes: MeshProbe[] = [];
  for (const id of ids) {
    const probe = net.mesh(id, id.startsWith('h') ? 'Host' : 'Guest');
    await probe.mesh.join();
    probes.push(probe);
  }
  return probes;
}

/** Meshes that have joined and connected to each other. */
async function connected(net: FakeNet, ...ids: string[]): Promise<MeshProbe[]> {
  const probes = await joined(net, ...ids);
  // A peer with an open state channel polls every 2 s, so a newcomer's answer may wait that long.
  const linked = (): boolean =>
    probes.every(
      (probe) =>
        probe.mesh.peers.size === ids.length - 1 &&
        [...probe.mesh.peers.values()].every((link) => link.reliable?.readyState === 'open'),
    );
  for (let waited = 0; waited < 10_000 && !linked(); waited += 500) await net.clock.advance(500);
  for (const probe of probes) {
    for (const link of probe.mesh.peers.values()) {
      assert.equal(link.info.connectionState, 'connected', `${probe.mesh.opts.selfId} to ${link.info.id}`);
    }
  }
  return probes;
}

/** Makes `id` known to the hub (as if it had joined, or polled again) without running a mesh for it. */
async function present(net: FakeNet, id: string, name = ''): Promise<void> {
  const member = net.hub.rooms.get(room)?.members.get(id);
  if (member) Object.assign(member, { name, seen: net.clock.now });
  else net.hub.join(room, id, name, !net.hub.rooms.has(room));
  await Promise.resolve();
}

/** The secret the hub gave `id`. */
const secretOf = (net: FakeNet, id: string): string | undefined => net.hub.rooms.get(room)?.members.get(id)?.secret;

/** Where the peer's latest poll asked the hub to go on from: its signal and bus cursors. */
const lastAsked = (net: FakeNet, id: string): { since: string | null; busSince: string | null } => {
  const query = new URL(net.hub.polls(id).at(-1)?.url ?? '', 'http://hub').searchParams;
  return { since: query.get('since'), busSince: query.get('busSince') };
};

const gaps = (times: number[]): number[] => times.slice(1).map((t, i) => t - (times[i] as number));
const channel = (pc: FakePeerConnection, label: string): FakeChannel => {
  const found = pc.channels.find((c) => c.label === label);
  assert.ok(found, `channel ${label}`);
  return found;
};

describe('joining', () => {
  test('the maker enters at once; every roster names it as the room\'s host, whatever its id', async () => {
    const net = new FakeNet();
    const [maker, guest] = await joined(net, 'g9', 'h1');
    await net.clock.advance(80);
    assert.deepEqual(net.hub.posts('join').map((r) => [r.peer, r.body['make']]), [
      ['g9', true],
      ['h1', false],
    ]);
    assert.ok(maker && guest);
    assert.deepEqual(new Set([...maker.hosts, ...guest.hosts]), new Set(['g9']));
    // Every poll proves who polls.
    for (const id of ['g9', 'h1']) {
      const secrets = net.hub.polls(id).map((r) => r.headers['authorization']);
      assert.deepEqual(new Set(secrets), new Set([`Bearer ${secretOf(net, id)}`]), id);
    }
  });

  test('a guest ahead of its room asks again every 2.5 s and polls only once in', async () => {
    const net = new FakeNet();
    const guest = net.mesh('g1', 'Guest', false);
    await guest.mesh.join();
    await net.clock.advance(6000);
    const tries = net.hub.posts('join', 'g1').map((r) => r.at - (net.hub.posts('join', 'g1')[0]?.at ?? 0));
    assert.deepEqual(tries, [0, 2560, 5120], 'at the first 80-ms tick 2.5 s on');
    assert.equal(net.hub.polls('g1').length, 0);
    assert.deepEqual(guest.refusals, [], 'a room not there yet is no refusal');
    const host = net.mesh('h1', 'Host', true);
    await host.mesh.join();
    await net.clock.advance(2500);
    assert.ok(net.hub.polls('g1').length > 0);
    assert.deepEqual(guest.hosts.at(-1), 'h1');
  });

  test('a code in use, or a full room, is reported once; a hub that forgot the page is joined again', async () => {
    const net = new FakeNet();
    await present(net, 'h0');
    const late = net.mesh('h1', 'Host', true);
    await late.mesh.join();
    await net.clock.advance(6000);
    assert.deepEqual(late.refusals, ['taken-or-full']);
    assert.equal(net.hub.posts('join', 'h1').length, 3, 'it goes on asking, quietly');
    assert.equal(late.warnings.length, 1);

    const [guest] = await joined(net, 'g1');
    await net.clock.advance(80);
    net.hub.rooms.get(room)?.members.delete('g1'); // the hub restarted, say
    await net.clock.advance(2600);
    const joins = net.hub.posts('join', 'g1');
    assert.equal(joins.length, 2);
    assert.deepEqual(guest?.refusals, []);
    assert.ok((net.hub.polls('g1').at(-1)?.at ?? 0) > (joins[1]?.at ?? Infinity), 'polling again');
  });
});

describe('polling', () => {
  test('polls every 80 ms while no state channel is open and every 2 s once one is', async () => {
    const net = new FakeNet();
    const [host] = await joined(net, 'h1');
    await net.clock.advance(1000);
    const alone = net.hub.polls('h1').map((r) => r.at);
    assert.equal(alone.length, 13);
    assert.deepEqual(new Set(gaps(alone)), new Set([80]));
    assert.equal(net.hub.polls('h1')[0]?.url, '/api/rtc?room=bv12345&peer=h1&name=Host&since=0&busSince=0');

    await joined(net, 'g1');
    await net.clock.advance(500);
    assert.ok(host?.mesh.hasOpen('state'));
    const start = net.clock.now;
    await net.clock.advance(20_000);
    const linked = net.hub.polls('h1').filter((r) => r.at >= start).map((r) => r.at);
    assert.equal(linked.length, 10);
    assert.deepEqual(new Set(gaps(linked)), new Set([2000]));
  });

  test('for a minute after a peer left the roster, polls come every 250 ms, then every 2 s again', async () => {
    const net = new FakeNet();
    const [host, , leaver] = await connected(net, 'h1', 'g1', 'g2');
    await net.clock.advance(5000);
    leaver?.mesh.close();
    await net.clock.advance(2000); // the next slow poll finds the roster without it
    assert.equal(host?.mesh.peers.has('g2'), false);
    const leftAt = net.clock.now;
    await net.clock.advance(60_000);
    const watching = net.hub.polls('h1').filter((r) => r.at > leftAt + 500).map((r) => r.at);
    assert.deepEqual(new Set(gaps(watching)), new Set([250]));
    const after = net.clock.now;
    await net.clock.advance(10_000);
    const later = net.hub.polls('h1').filter((r) => r.at > after).map((r) => r.at);
    assert.deepEqual(new Set(gaps(later)), new Set([2000]));
  });

  test('only an open state channel slows polling down', async () => {
    const cases = [
      { open: [], gap: 80 },
      { open: ['reliable'], gap: 80 },
      { open: ['state'], gap: 2000 },
    ];
    for (const { open, gap } of cases) {
      const net = new FakeNet();
      net.rtc.autoConnect = false;
      const [host] = await joined(net, 'h1', 'g1');
      await net.clock.advance(500);
      const pc = host?.pc('g1') as FakePeerConnection;
      for (const label of open) channel(pc, label).open();
      await net.clock.advance(2000); // lets the pending fast poll run
      const start = net.clock.now;
      await net.clock.advance(7000); // and stops before the watchdog's first rebuild
      const times = net.hub.polls('h1').filter((r) => r.at >= start).map((r) => r.at);
      assert.deepEqual(new Set(gaps(times)), new Set([gap]), `open ${open.join()}`);
    }
  });

  test('the first answered poll steps over the bus relayed before it; later ones deliver in order', async () => {
    // A room with an old "go" and "bye" on its bus, and one with nothing relayed yet.
    for (const old of [[7, 9], []]) {
      const net = new FakeNet();
      await present(net, 'g2');
      for (const id of old) net.hub.bus.push({ room, id, from: 'g2', payload: { t: id === 7 ? 'go' : 'bye' } });
      net.hub.addSignal(room, 'g2', 'g1', 'bogus', null);
      // The very first poll fails: it is the first answer that counts.
      let failing = true;
      net.hub.intercept = (r) => (failing && r.method === 'GET' ? 503 : undefined);
      const [guest] = await joined(net, 'g1');
      failing = false;
      await net.clock.advance(80);
      assert.deepEqual(guest?.bus, [], `old ${old}`);
      await net.clock.advance(80);
      assert.deepEqual(
        lastAsked(net, 'g1'),
        { since: '1', busSince: String(old.at(-1) ?? 0) },
        'the old bus stepped over; signals of the first answer are handled as ever',
      );

      net.hub.bus.push({ room, id: 10, from: 'g2', payload: { t: 'go' } }, { room, id: 12, from: 'g2', payload: 3 });
      await net.clock.advance(80);
      assert.deepEqual(guest?.bus, [
        ['g2', { t: 'go' }],
        ['g2', 3],
      ]);
      await net.clock.advance(80);
      assert.match(net.hub.polls('g1').at(-1)?.url ?? '', /&since=1&busSince=12$/);
      assert.equal(guest?.bus.length, 2);
    }
  });

  test('a failed or malformed poll changes nothing and the next one follows 80 ms later', async () => {
    for (const failure of [503, 'network'] as const) {
      const net = new FakeNet();
      await present(net, 'g2');
      let failing = true;
      net.hub.intercept = (r) => (failing && r.method === 'GET' ? failure : undefined);
      const [guest] = await joined(net, 'g1');
      await net.clock.advance(160);
      assert.equal(guest?.mesh.peers.size, 0);
      assert.deepEqual(guest?.rosters, []);
      failing = false;
      await net.clock.advance(80);
      assert.deepEqual(
        net.hub.polls('g1').map((r) => r.at - (net.hub.polls('g1')[0]?.at ?? 0)),
        [0, 80, 160, 240],
      );
      assert.equal(guest?.mesh.peers.size, 1);
    }
  });

  test('a poll the hub never answers is given up after 5 s, and polling goes on', async () => {
    const net = new FakeNet();
    let gets = 0;
    net.hub.intercept = (r) => (r.method === 'GET' && r.peer === 'g1' && ++gets === 2 ? 'hang' : undefined);
    const [guest] = await joined(net, 'g1');
    await present(net, 'g2');
    await net.clock.advance(5200);
    const first = net.hub.polls('g1')[0]?.at ?? NaN;
    assert.deepEqual(
      net.hub.polls('g1').map((r) => r.at - first),
      [0, 80, 5160],
    );
    assert.equal(guest?.mesh.peers.size, 1, 'the poll after it brought the newcomer');
  });
});

describe('roster', () => {
  test('the greater id creates both channels and offers; the smaller one only answers', async () => {
    for (const [greater, smaller] of [
      ['h1', 'gzzzzzz'],
      ['g2', 'g1'],
    ] as const) {
      const net = new FakeNet();
      const [a, b] = await connected(net, smaller, greater);
      const initiator = b?.pc(smaller) as FakePeerConnection;
      const other = a?.pc(greater) as FakePeerConnection;
      assert.deepEqual(initiator.log.slice(0, 3), [
        'createDataChannel state',
        'createDataChannel reliable',
        'setLocal offer',
      ]);
      assert.deepEqual(
        initiator.channels.map((c) => [c.label, c.options]),
        [
          ['state', { ordered: false, maxRetransmits: 0 }],
          ['reliable', { ordered: true }],
        ],
      );
      assert.ok(!other.log.some((entry) => entry.startsWith('createDataChannel')));
      assert.deepEqual(
        net.hub.posts('signal').filter((r) => r.body['kind'] !== 'ice').map((r) => [r.peer, r.body['kind']]),
        [
          [greater, 'offer'],
          [smaller, 'answer'],
        ],
      );
      for (const pc of [initiator, other]) {
        // No candidate pool: each pooled set would hold a TURN allocation of its own.
        assert.deepEqual(pc.config, { iceServers: [], iceCandidatePoolSize: 0, bundlePolicy: 'max-bundle' });
      }
      for (const [probe, remote] of [
        [a, greater],
        [b, smaller],
      ] as const) {
        const link = probe?.mesh.peers.get(remote);
        assert.equal(link?.state?.readyState, 'open');
        assert.equal(link?.reliable?.readyState, 'open');
      }
    }
  });

  test('signals carry the descriptions and every candidate, but no end-of-candidates', async () => {
    const net = new FakeNet();
    const [host] = await connected(net, 'h1', 'g1');
    const id = host?.pc('g1').id;
    const offer = net.hub.posts('signal', 'h1')[0]?.body;
    assert.deepEqual(offer, {
      op: 'signal',
      room,
      from: 'h1',
      to: 'g1',
      kind: 'offer',
      payload: { type: 'offer', sdp: `pc:${id} offer 1` },
      secret: secretOf(net, 'h1'),
    });
    assert.deepEqual(
      net.hub.posts('signal', 'h1').filter((r) => r.body['kind'] === 'ice').map((r) => r.body['payload']),
      [1, 2].map((n) => ({
        candidate: `candidate:${id}${n} 1 udp 2122260223 127.0.0.1 ${5000 + n} typ host`,
        sdpMid: '0',
        sdpMLineIndex: 0,
        usernameFragment: `u${id}`,
      })),
    );
    assert.equal(net.hub.posts('signal', 'h1').length, 3);
  });

  test('a full mesh of three: every pair links once, by the same rule', async () => {
    const net = new FakeNet();
    const probes = await connected(net, 'g1', 'h1', 'g2');
    for (const probe of probes) {
      const self = probe.mesh.opts.selfId;
      assert.deepEqual([...probe.mesh.peers.keys()].sort(), ['g1', 'g2', 'h1'].filter((id) => id !== self));
      for (const [id, link] of probe.mesh.peers) {
        const created = (link.pc as FakePeerConnection).log.includes('createDataChannel state');
        assert.equal(created, self > id, `${self} to ${id}`);
      }
    }
    assert.equal(net.rtc.pcs.length, 6);
  });

  test('a peer gone from the roster has its link closed in that very poll', async () => {
    for (const beacon of [true, false, null]) {
      const net = new FakeNet();
      net.beacon = beacon;
      const [host, guest] = await connected(net, 'h1', 'g1');
      const pc = host?.pc('g1') as FakePeerConnection;
      const secret = secretOf(net, 'g1');
      guest?.mesh.close();
      await net.clock.advance(0);
      const leave = net.hub.posts('leave');
      assert.equal(leave.length, 1);
      assert.deepEqual(leave[0]?.body, { op: 'leave', room, peer: 'g1', secret });
      assert.equal(leave[0]?.beacon, beacon === true, `beacon ${beacon}`);
      assert.equal(leave[0]?.keepalive, beacon !== true, `beacon ${beacon}`);

      const polls = net.hub.polls('h1').length;
      while (net.hub.polls('h1').length === polls) await net.clock.advance(100);
      assert.equal(pc.closed, true);
      assert.equal(host?.mesh.peers.size, 0);
      assert.deepEqual(host?.reports.at(-1), []);
      assert.deepEqual(host?.rosters.at(-1)?.map((p) => p.id), ['h1']);
    }
  });

  test('names follow the roster; a link made by a signal starts without one', async () => {
    const net = new FakeNet();
    await present(net, 'h1');
    const [guest] = await joined(net, 'g1');
    assert.equal(guest?.mesh.peers.get('h1')?.info.name, '');
    await present(net, 'h1', 'Host');
    await net.clock.advance(80);
    assert.equal(guest?.mesh.peers.get('h1')?.info.name, 'Host');
    assert.equal(guest?.reports.at(-1)?.[0]?.name, 'Host');
  });
});

describe('signals', () => {
  test('crossing offers: the greater id ignores the other offer, the smaller id accepts', async () => {
    for (const [greater, smaller] of [
      ['h1', 'g1'],
      ['g9', 'g1'],
    ] as const) {
      const net = new FakeNet();
      const [big, small] = await joined(net, greater, smaller);
      // The smaller id has linked but hears nothing more; the greater one links and offers.
      net.hub.intercept = (r) => (r.method === 'GET' && r.peer === smaller ? 503 : undefined);
      await net.clock.advance(80);
      const smallPc = small?.pc(greater) as FakePeerConnection;
      const bigPc = big?.pc(smaller) as FakePeerConnection;
      assert.equal(bigPc.signalingState, 'have-local-offer');
      smallPc.negotiationNeeded(); // the smaller id offers too
      await net.clock.advance(0);
      assert.equal(smallPc.signalingState, 'have-local-offer');
      await net.clock.advance(80); // the greater id polls and sees the crossing offer

      assert.ok(!bigPc.log.some((entry) => entry.startsWith('setRemote offer')), 'greater id applied no offer');
      assert.equal(big?.mesh.peers.get(smaller)?.ignoreOffer, true);
      net.hub.intercept = () => undefined;
      await net.clock.advance(400);

      assert.ok(smallPc.log.includes(`setRemote offer pc:${bigPc.id} offer 1`), 'smaller id took the offer');
      assert.deepEqual(
        net.hub.posts('signal').filter((r) => r.body['kind'] === 'answer').map((r) => r.peer),
        [smaller],
      );
      assert.equal(bigPc.connectionState, 'connected');
      assert.equal(smallPc.connectionState, 'connected');
      assert.deepEqual(big?.warnings, []);
    }
  });

  test('candidates are held until the description arrives and then added in arrival order', async () => {
    const applied = 'setRemote offer pc:99 offer';
    const cases = [
      { order: ['ice a', 'ice b', 'offer'], log: [applied, 'addIce a', 'addIce b', 'setLocal answer'] },
      { order: ['offer', 'ice a', 'ice b'], log: [applied, 'setLocal answer', 'addIce a', 'addIce b'] },
      { order: ['ice a', 'offer', 'ice b'], log: [applied, 'addIce a', 'setLocal answer', 'addIce b'] },
    ];
    for (const { order, log } of cases) {
      const net = new FakeNet();
      net.rtc.autoConnect = false;
      await present(net, 'h1');
      for (const item of order) {
        const [kind, name] = item.split(' ');
        const payload =
          kind === 'ice' ? { candidate: name, sdpMid: '0', sdpMLineIndex: 0 } : { type: 'offer', sdp: 'pc:99 offer' };
        net.hub.addSignal(room, 'h1', 'g1', kind as string, payload);
      }
      const [guest] = await joined(net, 'g1');
      const pc = guest?.pc('h1') as FakePeerConnection;
      assert.deepEqual(pc.log, log, order.join(', '));
      assert.deepEqual(guest?.mesh.peers.get('h1')?.pendingCandidates, []);
      assert.deepEqual(net.hub.posts('signal', 'g1')[0]?.body['kind'], 'answer');
    }
  });

  test('a signal from a peer neither linked nor in the roster, or from this peer itself, is ignored', async () => {
    for (const sender of ['gstranger', 'g1']) {
      const net = new FakeNet();
      net.hub.addSignal(room, sender, 'g1', 'offer', { type: 'offer', sdp: 'pc:99 offer' });
      const [guest] = await joined(net, 'g1');
      assert.equal(net.rtc.pcs.length, 0, sender);
      assert.equal(guest?.mesh.peers.size, 0);
      await net.clock.advance(80);
      assert.equal(lastAsked(net, 'g1').since, '1', 'the signal is consumed all the same');
      assert.equal(net.hub.posts('signal').length, 0);
    }
  });

  test('a candidate that cannot be added is logged, unless the last offer was ignored', async () => {
    for (const ignored of [false, true]) {
      const net = new FakeNet();
      net.rtc.autoConnect = false;
      const [, guest] = await joined(net, 'h1', 'g1');
      await net.clock.advance(400);
      const pc = guest?.pc('h1') as FakePeerConnection;
      pc.rejectCandidates = true;
      const link = guest?.mesh.peers.get('h1');
      if (link) link.ignoreOffer = ignored;
      net.hub.addSignal(room, 'h1', 'g1', 'ice', { candidate: 'late', sdpMid: '0', sdpMLineIndex: 0 });
      await net.clock.advance(80);
      const warnings = guest?.warnings ?? [];
      assert.equal(warnings.length, ignored ? 0 : 1);
      if (!ignored) {
        assert.equal(warnings[0]?.[0], '[p2p] addIceCandidate failed:');
        assert.match(String(warnings[0]?.[1]), /bad candidate/);
      }
    }
  });

  test('an offer that cannot be applied rebuilds the link once', async () => {
    for (const { fresh, answered } of [
      { fresh: false, answered: true },
      { fresh: true, answered: false },
    ]) {
      const net = new FakeNet();
      net.rtc.autoConnect = false;
      await present(net, 'h1', 'Host');
      const [guest] = await joined(net, 'g1');
      const first = guest?.pc('h1') as FakePeerConnection;
      const old = guest?.mesh.peers.get('h1');
      if (old) old.recoveryAttempts = 2;
      first.rejectRemote = () => true;
      net.rtc.onCreate = (pc) => (pc.rejectRemote = () => fresh);
      net.hub.addSignal(room, 'h1', 'g1', 'offer', { type: 'offer', sdp: 'pc:99 offer' });
      await net.clock.advance(80);

      const link = guest?.mesh.peers.get('h1');
      assert.equal(first.closed, true);
      assert.equal(net.rtc.pcs.length, 2, 'exactly one rebuild');
      assert.equal(link?.pc, net.rtc.pcs[1]);
      assert.equal(link?.recreatedForOffer, true);
      assert.equal(link?.recoveryAttempts, 2);
      assert.equal(link?.info.name, 'Host');
      assert.equal(net.hub.posts('signal', 'g1').filter((r) => r.body['kind'] === 'answer').length, answered ? 1 : 0);

      // A later offer that does not fit this rebuilt link either is dropped, not rebuilt for
      // again; one that it took (a new offer to a link that never connected) starts it over.
      (link?.pc as FakePeerConnection).rejectRemote = () => true;
      net.rtc.onCreate = () => undefined;
      net.hub.addSignal(room, 'h1', 'g1', 'offer', { type: 'offer', sdp: 'pc:98 offer' });
      await net.clock.advance(80);
      assert.equal(net.rtc.pcs.length, answered ? 3 : 2);
    }
  });

  test('a signal brought by two overlapping polls is handled once', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    await present(net, 'h1');
    const [guest] = await joined(net, 'g1');
    net.hub.addSignal(room, 'h1', 'g1', 'offer', { type: 'offer', sdp: 'pc:99 offer' });
    net.hub.hold();
    await net.clock.advance(80); // a poll is on its way back
    (guest?.pc('h1') as FakePeerConnection).setConnectionState('disconnected'); // asks for an early poll
    await net.clock.advance(80); // which the hub answers the same
    assert.equal(net.hub.polls('g1').length, 3);
    net.hub.release();
    await net.clock.advance(0);
    const pc = guest?.pc('h1') as FakePeerConnection;
    assert.deepEqual(pc.log.filter((entry) => entry.startsWith('setRemote')), ['setRemote offer pc:99 offer']);
    assert.equal(net.hub.posts('signal', 'g1').filter((r) => r.body['kind'] === 'answer').length, 1);
  });

  test('a signal the hub cannot deliver (no such peer) is not tried again, nor are the ones behind it', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    let refused = false;
    net.hub.intercept = (r) => (r.op === 'signal' && !refused ? ((refused = true), 404) : undefined);
    await present(net, 'g1');
    const [host] = await joined(net, 'h1');
    await net.clock.advance(3000);
    assert.deepEqual(
      net.hub.posts('signal').map((r) => r.body['kind']),
      ['offer'],
    );
    assert.deepEqual(host?.warnings, []);
    // Listed again by a later poll, the peer is signalled again.
    const candidate = { candidate: 'c', sdpMid: '0', sdpMLineIndex: 0, usernameFragment: 'u' };
    (host?.pc('g1') as FakePeerConnection).onicecandidate?.({ candidate });
    await net.clock.advance(100);
    assert.deepEqual(
      net.hub.posts('signal').map((r) => r.body['kind']),
      ['offer', 'ice'],
    );
  });

  test('a failed signal post is tried twice more, 250 and 750 ms apart, then dropped with a warning', async () => {
    const cases = [
      { failure: 'network', failures: 3, error: /Failed to fetch/ },
      { failure: 500, failures: 3, error: /HTTP 500/ },
      { failure: 500, failures: 2, error: null },
    ] as const;
    for (const { failure, failures, error } of cases) {
      const net = new FakeNet();
      net.rtc.autoConnect = false;
      let failed = 0;
      net.hub.intercept = (r) => (r.op === 'signal' && failed++ < failures ? failure : undefined);
      await present(net, 'g1');
      const [host] = await joined(net, 'h1');
      await net.clock.advance(3000);
      const start = net.hub.posts('signal')[0]?.at ?? NaN;
      const posts = net.hub.posts('signal').map((r) => [r.body['kind'], r.at - start]);
      const last = failures === 3 ? 1000 : 250 + 750 * (failures - 1);
      assert.deepEqual(
        posts,
        [
          ...[0, 250, 1000].slice(0, Math.min(failures + 1, 3)).map((at) => ['offer', at]),
          ['ice', last],
          ['ice', last],
        ],
        `${failure} x${failures}`,
      );
      if (error) {
        assert.equal(host?.warnings.length, 1);
        assert.equal(host?.warnings[0]?.[0], '[p2p] signal offer to g1 failed after retries');
        assert.match(String(host?.warnings[0]?.[1]), error);
      } else {
        assert.deepEqual(host?.warnings, []);
      }
    }
  });
});

describe('signals that hang', () => {
  test('a signal post the hub never answers is given up after 5 s and posted again', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    let posts = 0;
    net.hub.intercept = (r) => (r.op === 'signal' && ++posts === 1 ? 'hang' : undefined);
    await present(net, 'g1');
    const [host] = await joined(net, 'h1');
    await net.clock.advance(6000);
    const start = net.hub.posts('signal')[0]?.at ?? NaN;
    assert.deepEqual(
      net.hub.posts('signal').map((r) => [r.body['kind'], r.at - start]),
      [
        ['offer', 0],
        ['offer', 5250],
        ['ice', 5250],
        ['ice', 5250],
      ],
    );
    assert.deepEqual(host?.warnings, []);
  });
});

describe('sending', () => {
  test('broadcast, send and relay reach every other peer, each by its path', async () => {
    const net = new FakeNet();
    const [h1, g1, g2] = await connected(net, 'h1', 'g1', 'g2');
    h1?.mesh.broadcast(JSON.stringify({ t: 's', n: 1 }));
    g1?.mesh.send(JSON.stringify({ t: 'go', seats: { h1: 0 } }));
    g2?.mesh.relay(JSON.stringify({ t: 'bye' }));
    await net.clock.advance(2000);
    assert.deepEqual(g1?.messages, [['h1', { t: 's', n: 1 }, 'state']]);
    assert.deepEqual(g2?.messages, [
      ['h1', { t: 's', n: 1 }, 'state'],
      ['g1', { t: 'go', seats: { h1: 0 } }, 'reliable'],
    ]);
    assert.deepEqual(h1?.messages, [['g1', { t: 'go', seats: { h1: 0 } }, 'reliable']]);
    assert.deepEqual(net.hub.posts('bus')[0]?.body, {
      op: 'bus',
      room,
      from: 'g2',
      payload: { t: 'bye' },
      secret: secretOf(net, 'g2'),
    });
    for (const probe of [h1, g1]) assert.deepEqual(probe?.bus, [['g2', { t: 'bye' }]]);
    assert.deepEqual(g2?.bus, []);
    const frames = channel(h1?.pc('g1') as FakePeerConnection, 'state').frames();
    assert.deepEqual(
      frames.filter((frame) => JSON.stringify(frame).includes('"s"')),
      [{ t: 'd', d: { t: 's', n: 1 } }],
    );
  });

  test('a relay sent while the page unloads outlives it as a keep-alive request; others do not', async () => {
    const net = new FakeNet();
    const [h1, g1] = await connected(net, 'h1', 'g1');
    g1?.mesh.relay(JSON.stringify({ t: 'i', n: 1 }));
    g1?.mesh.relay(JSON.stringify({ t: 'bye' }), true);
    g1?.mesh.close();
    await net.clock.advance(2000);
    const relayed = net.hub.posts('bus', 'g1').map((post) => [post.body.payload, post.keepalive]);
    assert.deepEqual(relayed, [
      [{ t: 'i', n: 1 }, false],
      [{ t: 'bye' }, true],
    ]);
    assert.deepEqual(h1?.bus, [
      ['g1', { t: 'i', n: 1 }],
      ['g1', { t: 'bye' }],
    ]);
  });

  test('while a channel is closed, state keeps the newest frame and reliable the newest 16, sent on opening', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    const [host, guest] = await joined(net, 'h1', 'g1');
    await net.clock.advance(400);
    for (let n = 1; n <= 20; n += 1) host?.mesh.send(JSON.stringify(n));
    for (let n = 1; n <= 3; n += 1) host?.mesh.broadcast(JSON.stringify(`s${n}`));
    assert.equal(host?.mesh.peers.get('g1')?.queuedReliable.length, 16);
    net.rtc.autoConnect = true;
    net.rtc.settle(host?.pc('g1') as FakePeerConnection);
    await net.clock.advance(0);
    assert.deepEqual(guest?.messages, [
      ['h1', 's3', 'state'],
      ...Array.from({ length: 16 }, (_, i) => ['h1', i + 5, 'reliable']),
    ]);
    assert.deepEqual(host?.mesh.peers.get('g1')?.queuedReliable, []);
  });

  test('a queued frame that fails to go out on opening stays first in line', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    const [host] = await joined(net, 'h1', 'g1');
    await net.clock.advance(400);
    host?.mesh.send(JSON.stringify('a'));
    host?.mesh.send(JSON.stringify('b'));
    const reliable = channel(host?.pc('g1') as FakePeerConnection, 'reliable');
    reliable.failSend = true;
    reliable.open();
    assert.deepEqual(host?.mesh.peers.get('g1')?.queuedReliable, ['{"t":"d","d":"a"}', '{"t":"d","d":"b"}']);
  });

  test('state frames skip a peer with more than 8192 bytes buffered; send errors stay inside', async () => {
    const cases = [
      { buffered: 8192, failSend: false, sent: 1, queued: 0 },
      { buffered: 8193, failSend: false, sent: 0, queued: 0 },
      { buffered: 0, failSend: true, sent: 0, queued: 1 },
    ];
    for (const { buffered, failSend, sent, queued } of cases) {
      const net = new FakeNet();
      const [host] = await connected(net, 'h1', 'g1');
      const pc = host?.pc('g1') as FakePeerConnection;
      for (const label of ['state', 'reliable']) {
        channel(pc, label).bufferedAmount = buffered;
        channel(pc, label).failSend = failSend;
      }
      host?.mesh.broadcast(JSON.stringify('x'));
      host?.mesh.send(JSON.stringify('y'));
      assert.equal(channel(pc, 'state').sent.filter((f) => f.includes('"x"')).length, sent, `buffered ${buffered}`);
      assert.equal(host?.mesh.peers.get('g1')?.queuedState.length, 0);
      assert.equal(host?.mesh.peers.get('g1')?.queuedReliable.length, queued);
    }
  });

  test('undecodable frames are dropped; a ping is answered with a pong on the state channel', async () => {
    const net = new FakeNet();
    const [host, guest] = await connected(net, 'h1', 'g1');
    const theirs = channel(guest?.pc('h1') as FakePeerConnection, 'reliable');
    for (const data of ['not json', 'null', '7', '[1,2]', new ArrayBuffer(4), '{"t":"ping"']) {
      theirs.send(data as string);
    }
    theirs.send('{"t":"d","d":{"t":"hello"}}');
    await net.clock.advance(0);
    assert.deepEqual(host?.messages, [['g1', { t: 'hello' }, 'reliable']]);

    const state = channel(guest?.pc('h1') as FakePeerConnection, 'state');
    state.send('{"t":"ping"}');
    await net.clock.advance(0);
    assert.deepEqual(channel(host?.pc('g1') as FakePeerConnection, 'state').frames().at(-1), { t: 'pong' });
  });
});

describe('keeping links alive', () => {
  test('pings measure the round trip; an unanswered ping is replaced only after 4 s', async () => {
    const net = new FakeNet();
    net.rtc.latencyMs = 15;
    const [host, guest] = await connected(net, 'h1', 'g1');
    await net.clock.advance(2000);
    assert.equal(host?.mesh.peers.get('g1')?.info.rttMs, 30);
    assert.equal(host?.reports.at(-1)?.[0]?.rttMs, 30);

    channel(guest?.pc('h1') as FakePeerConnection, 'state').lose = true; // pongs are lost
    const pings = (): number =>
      channel(host?.pc('g1') as FakePeerConnection, 'state').sent.filter((f) => f === '{"t":"ping"}').length;
    const before = pings();
    const seen: number[] = [];
    for (let i = 0; i < 4; i += 1) {
      await net.clock.advance(2000);
      seen.push(pings() - before);
    }
    // One ping right away, none while it is at most 4 s old, a new one when it is older.
    assert.deepEqual(seen, [1, 1, 1, 2]);
  });

  test('a stalled link is rebuilt by the initiator three times, 12 s apart, then both sides give up', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    const [host, guest] = await joined(net, 'h1', 'g1');
    const hostPcs = (): FakePeerConnection[] =>
      net.rtc.pcs.filter((pc) => pc.log.includes('createDataChannel state'));
    await net.clock.advance(46_000);
    assert.deepEqual(gaps(hostPcs().map((pc) => pc.createdAt)), [11_920, 12_000, 12_000]);
    assert.equal(host?.mesh.peers.get('g1')?.terminal, false);
    assert.equal(guest?.mesh.peers.get('h1')?.recoveryAttempts, 3);
    // The guest never builds channels, and answers each new offer from a connection of its own:
    // starting over from one that never got anywhere would repeat what kept it from starting.
    const guestPcs = net.rtc.pcs.filter((pc) => !pc.log.includes('createDataChannel state'));
    assert.deepEqual(
      guestPcs.map((pc) => pc.log.filter((e) => e.startsWith('setRemote'))),
      hostPcs().map((pc) => [`setRemote offer pc:${pc.id} offer 1`]),
    );
    assert.deepEqual(
      guestPcs.map((pc) => pc.closed),
      [true, true, true, false],
    );
    assert.equal(guest?.pc('h1'), guestPcs.at(-1));

    await net.clock.advance(2000);
    assert.equal(host?.mesh.peers.get('g1')?.terminal, true);
    assert.equal(guest?.mesh.peers.get('h1')?.terminal, true);
    await net.clock.advance(30_000);
    assert.equal(hostPcs().length, 4, 'no rebuild once terminal');

    // A connection after all clears the mark on both sides.
    net.rtc.autoConnect = true;
    net.rtc.settle(host?.pc('g1') as FakePeerConnection);
    await net.clock.advance(0);
    for (const link of [host?.mesh.peers.get('g1'), guest?.mesh.peers.get('h1')]) {
      assert.equal(link?.terminal, false);
      assert.equal(link?.recoveryAttempts, 0);
    }
  });

  test('a link that drops to "disconnected" gets 4 s to recover before the initiator rebuilds it', async () => {
    // Told by the event, or noticed by the watchdog when no event came; recovering or not.
    const cases = [
      { told: true, recovers: false },
      { told: false, recovers: false },
      { told: true, recovers: true },
    ];
    for (const { told, recovers } of cases) {
      const label = `told ${told}, recovers ${recovers}`;
      const net = new FakeNet();
      const [host] = await connected(net, 'h1', 'g1');
      await net.clock.advance(30_000 + 700); // progress long past, and off the watchdog's beat
      const pc = host?.pc('g1') as FakePeerConnection;
      const droppedAt = net.clock.now;
      if (told) pc.setConnectionState('disconnected');
      else pc.connectionState = 'disconnected';
      const rebuiltAt = async (within: number): Promise<number | null> => {
        for (const end = net.clock.now + within; net.clock.now < end; ) {
          await net.clock.advance(100);
          if (host?.pc('g1') !== pc) return net.clock.now - droppedAt;
          if (recovers && net.clock.now - droppedAt >= 3000 && pc.connectionState !== 'connected') {
            pc.setConnectionState('connected');
          }
        }
        return null;
      };
      const after = await rebuiltAt(20_000);
      if (recovers) {
        assert.equal(after, null, label);
      } else {
        // The watchdog runs every 2 s from the join on; the first run more than 4 s after the
        // drop (or after the run that noticed it) rebuilds.
        const joinedAt = net.hub.polls('h1')[0]?.at ?? 0;
        const firstRun = 2000 - ((droppedAt - joinedAt) % 2000);
        const graceFrom = told ? 0 : firstRun;
        let expected = firstRun;
        while (expected - graceFrom <= 4000) expected += 2000;
        assert.equal(after, expected, label);
        assert.equal(pc.closed, true, label);
      }
    }
  });

  test('a failed link restarts ICE once a poll lists its peer still, is closed if not; a disconnected one only polls', async () => {
    const cases = [
      { state: 'failed', left: false, restarts: true },
      { state: 'failed', left: true, restarts: false },
      { state: 'disconnected', left: false, restarts: false },
    ] as const;
    for (const { state, left, restarts } of cases) {
      const label = `${state}${left ? ', peer left' : ''}`;
      const net = new FakeNet();
      const [host] = await connected(net, 'h1', 'g1');
      await net.clock.advance(1000);
      const pc = host?.pc('g1') as FakePeerConnection;
      const polls = net.hub.polls('h1').length;
      const signals = net.hub.posts('signal', 'h1').length;
      if (left) net.hub.rooms.get(room)?.members.delete('g1');
      pc.setConnectionState(state);
      assert.equal(pc.log.includes('restartIce'), false, `${label}: not before the poll`);
      await net.clock.advance(80);
      assert.equal(net.hub.polls('h1').length, polls + 1, label);
      assert.equal(pc.log.includes('restartIce'), restarts, label);
      assert.equal(pc.closed, left, label);
      if (left) assert.equal(net.hub.posts('signal', 'h1').length, signals, `${label}: nothing sent to it`);
      else assert.equal(host?.reports.at(-1)?.[0]?.connectionState, state, label);
    }
  });

  test('the selected pair gives the candidate type and the TURN server it goes through', async () => {
    const pair = (id: string, nominated: boolean, local: string, remote = 'r1') =>
      [id, { type: 'candidate-pair', nominated, localCandidateId: local, remoteCandidateId: remote }] as const;
    const selected = (id: string) => ['t1', { type: 'transport', selectedCandidatePairId: id }] as const;
    const candidates = [
      ['l1', { type: 'local-candidate', candidateType: 'host', address: '192.168.1.5' }],
      ['l2', { type: 'local-candidate', candidateType: 'srflx', address: '203.0.113.7' }],
      ['l3', { type: 'local-candidate', candidateType: 'relay', address: '198.51.100.2', url: 'turn:turn.example.org:3478?transport=udp' }],
      ['l4', { type: 'local-candidate', candidateType: 'relay', address: '198.51.100.2' }],
      ['l5', { type: 'local-candidate', candidateType: 'relay', address: '2001:db8::2', url: 'turns:[2001:db8::1]:5349' }],
      ['r1', { type: 'remote-candidate', candidateType: 'host', address: '192.168.1.9' }],
      ['r2', { type: 'remote-candidate', candidateType: 'relay', address: '192.0.2.44' }],
    ] as const;
    const cases = [
      { stats: [pair('p1', true, 'l1'), pair('p2', true, 'l2')], type: 'srflx', turn: null },
      { stats: [pair('p1', true, 'l1'), pair('p2', false, 'l2')], type: 'host', turn: null },
      { stats: [pair('p1', false, 'l1')], type: null, turn: null },
      { stats: [pair('p1', true, 'gone')], type: null, turn: null },
      // The transport's selected pair wins over the nominated ones.
      { stats: [pair('p1', true, 'l1'), pair('p2', false, 'l3'), selected('p2')], type: 'relay', turn: 'turn.example.org' },
      { stats: [pair('p1', true, 'l4')], type: 'relay', turn: '198.51.100.2' },
      { stats: [pair('p1', true, 'l5')], type: 'relay', turn: '[2001:db8::1]' },
      // The other page's relay candidate: the link goes through its TURN server.
      { stats: [pair('p1', true, 'l1', 'r2')], type: 'host', turn: '192.0.2.44' },
    ];
    for (const { stats, type, turn } of cases) {
      const net = new FakeNet();
      net.rtc.onCreate = (pc) => {
        pc.stats = new Map<string, Record<string, unknown>>([...stats, ...candidates]);
      };
      const [host] = await connected(net, 'h1', 'g1');
      const label = JSON.stringify(stats);
      assert.equal(host?.mesh.peers.get('g1')?.info.candidateType, type, label);
      assert.equal(host?.mesh.peers.get('g1')?.info.turnServer, turn, label);
      assert.equal(host?.reports.at(-1)?.[0]?.turnServer, turn, label);
    }
  });

  test('a link that moves to another pair is reported again within a ping period', async () => {
    const net = new FakeNet();
    const [host] = await connected(net, 'h1', 'g1');
    assert.equal(host?.reports.at(-1)?.[0]?.turnServer, null);
    const pc = host?.pc('g1') as FakePeerConnection;
    pc.stats = new Map<string, Record<string, unknown>>([
      ['t1', { type: 'transport', selectedCandidatePairId: 'p9' }],
      ['p9', { type: 'candidate-pair', nominated: true, localCandidateId: 'l9', remoteCandidateId: 'r9' }],
      ['l9', { type: 'local-candidate', candidateType: 'relay', url: 'turn:relay.example:3478' }],
    ]);
    await net.clock.advance(pingEveryMs);
    assert.deepEqual(
      [host?.reports.at(-1)?.[0]?.candidateType, host?.reports.at(-1)?.[0]?.turnServer],
      ['relay', 'relay.example'],
    );
  });
});

describe('direct paths', () => {
  test('a peer is direct while its state channel is open and its connection has not dropped', async () => {
    const cases: { connection: RTCPeerConnectionState; channel: RTCDataChannelState | null; direct: boolean }[] = [
      { connection: 'connected', channel: 'open', direct: true },
      { connection: 'connecting', channel: 'open', direct: true }, // an ICE restart under way
      { connection: 'disconnected', channel: 'open', direct: false },
      { connection: 'failed', channel: 'open', direct: false },
      { connection: 'closed', channel: 'open', direct: false },
      { connection: 'connected', channel: 'closing', direct: false },
      { connection: 'connected', channel: 'connecting', direct: false },
      { connection: 'connected', channel: null, direct: false }, // only the reliable channel
    ];
    for (const { connection, channel: channelState, direct } of cases) {
      const label = `${connection}, state channel ${channelState}`;
      const net = new FakeNet();
      const [host] = await connected(net, 'h1', 'g1', 'g2');
      const link = host?.mesh.peers.get('g2');
      assert.ok(link);
      (link.pc as FakePeerConnection).connectionState = connection;
      if (channelState === null) link.state = null;
      else (link.state as FakeChannel).readyState = channelState;
      assert.equal(host?.mesh.isDirect('g2'), direct, label);
      assert.deepEqual(host?.mesh.directPeers(), direct ? ['g1', 'g2'] : ['g1'], label);
      assert.equal(host?.mesh.isDirect('g1'), true, label);
    }
  });

  test('nobody is direct before the channels open, and an unknown peer never is', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    const [host] = await joined(net, 'h1', 'g1');
    await net.clock.advance(400);
    assert.equal(host?.mesh.peers.has('g1'), true);
    assert.equal(host?.mesh.isDirect('g1'), false);
    assert.equal(host?.mesh.isDirect('nobody'), false);
    assert.deepEqual(host?.mesh.directPeers(), []);
  });
});

describe('without peer connections', () => {
  test('a page that cannot make peer connections stays in the room over the relay, and says so once', async () => {
    const cases = [{ without: ['g1'] }, { without: ['h1'] }, { without: ['h1', 'g1'] }];
    for (const { without } of cases) {
      const label = `without WebRTC: ${without.join(', ')}`;
      const rejections: unknown[] = [];
      const onRejection = (reason: unknown): void => void rejections.push(reason);
      process.on('unhandledRejection', onRejection);
      try {
        const net = new FakeNet();
        net.rtc.onCreate = (pc) => {
          if (without.includes(pc.owner)) throw new ReferenceError('RTCPeerConnection is not defined');
        };
        const [host, guest] = await joined(net, 'h1', 'g1');
        assert.ok(host && guest);
        // Long enough for the watchdog's three rebuilds and their offers.
        await net.clock.advance(40_000);
        const start = net.clock.now;
        host.mesh.relay(JSON.stringify({ t: 'go' }));
        guest.mesh.relay(JSON.stringify({ t: 'i', n: 1 }));
        host.mesh.broadcast(JSON.stringify({ t: 's' }));
        host.mesh.send(JSON.stringify({ t: 'hello' }));
        await net.clock.advance(400);

        for (const [probe, other] of [
          [host, 'g1'],
          [guest, 'h1'],
        ] as const) {
          const self = probe.mesh.opts.selfId;
          const times = net.hub.polls(self).filter((r) => r.at >= start).map((r) => r.at);
          assert.deepEqual(new Set(gaps(times)), new Set([80]), `${label}: ${self} keeps polling fast`);
          assert.deepEqual(probe.rosters.at(-1)?.map((p) => p.id).sort(), ['g1', 'h1'], label);
          assert.deepEqual(probe.mesh.directPeers(), [], label);
          assert.equal(probe.mesh.hasOpen('state'), false, label);
          const unconnectable = probe.warnings.filter((w) => String(w[0]).startsWith('[p2p] no peer connection'));
          assert.equal(unconnectable.length, without.includes(self) ? 1 : 0, `${label}: ${self} warns once`);
          if (without.includes(self)) {
            assert.equal(probe.mesh.peerList().find((p) => p.id === other)?.connectionState, 'failed', label);
          }
        }
        assert.deepEqual(guest.bus, [['h1', { t: 'go' }]], label);
        assert.deepEqual(host.bus, [['g1', { t: 'i', n: 1 }]], label);
        assert.deepEqual(rejections, [], label);
        host.mesh.close();
        guest.mesh.close();
      } finally {
        process.off('unhandledRejection', onRejection);
      }
    }
  });
});

describe('sending through the platform', () => {
  test('every frame, queued, pinged or answered, goes out through the platform\'s sendFrame when it has one', async () => {
    const net = new FakeNet();
    net.rtc.autoConnect = false;
    const through: [string, string][] = [];
    net.sendFrame = (channel, frame) => {
      through.push([channel.label, frame]);
      channel.send(frame);
    };
    const host = net.mesh('h1', 'Host');
    net.sendFrame = null;
    const guest = net.mesh('g1', 'Guest');
    await host.mesh.join();
    await guest.mesh.join();
    await net.clock.advance(400);
    host.mesh.send(JSON.stringify('queued'));
    host.mesh.broadcast(JSON.stringify('queued state'));
    net.rtc.autoConnect = true;
    net.rtc.settle(host.pc('g1'));
    await net.clock.advance(0);
    host.mesh.broadcast(JSON.stringify('x'));
    host.mesh.send(JSON.stringify('y'));
    channel(guest.pc('h1'), 'state').send('{"t":"ping"}');
    await net.clock.advance(2000); // the host pings
    assert.deepEqual(guest.messages.map((m) => m[1]), ['queued state', 'queued', 'x', 'y']);
    const frames = through.map(([, frame]) => JSON.parse(frame) as { t: string; d?: unknown });
    for (const expected of [{ t: 'ping' }, { t: 'pong' }, { t: 'd', d: 'queued' }, { t: 'd', d: 'x' }]) {
      assert.ok(frames.some((f) => JSON.stringify(f) === JSON.stringify(expected)), JSON.stringify(expected));
    }
    for (const label of ['state', 'reliable']) {
      assert.deepEqual(
        through.filter(([l]) => l === label).map(([, frame]) => frame),
        channel(host.pc('g1'), label).sent,
        `nothing on ${label} bypasses it`,
      );
    }
  });
});

describe('reporting', () => {
  test('peers are reported only when what is reported changed', async () => {
    const net = new FakeNet();
    const [host] = await connected(net, 'h1', 'g1');
    await net.clock.advance(4000);
    const count = host?.reports.length ?? 0;
    assert.deepEqual(host?.reports.at(-1), [
      { id: 'g1', name: 'Guest', connectionState: 'connected', candidateType: 'host', turnServer: null, rttMs: 0 },
    ]);
    await net.clock.advance(30_000); // polls, pings and pongs with the same round trip
    assert.equal(host?.reports.length, count);

    net.rtc.latencyMs = 5;
    await net.clock.advance(6000);
    assert.equal(host?.reports.length, count + 1);
    assert.equal(host?.reports.at(-1)?.[0]?.rttMs, 10);
  });

  test('peerList gives copies', async () => {
    const net = new FakeNet();
    const [host] = await connected(net, 'h1', 'g1');
    const list = host?.mesh.peerList() ?? [];
    if (list[0]) list[0].name = 'changed';
    assert.equal(host?.mesh.peers.get('g1')?.info.name, 'Guest');
  });
});

describe('close', () => {
  test('after close no timer, reply or callback has any effect', async () => {
    const net = new FakeNet();
    const [host, guest] = await connected(net, 'h1', 'g1', 'g2');
    const pc = host?.pc('g1') as FakePeerConnection;
    const state = channel(pc, 'state');
    // A poll in flight, a signal post waiting for its retry, and a negotiation under way.
    net.hub.hold();
    await net.clock.advance(2000);
    let failing = true;
    net.hub.intercept = (r) => (failing && r.op === 'signal' ? 500 : undefined);
    (host?.pc('g2') as FakePeerConnection).restartIce();
    await net.clock.advance(0);
    net.hub.addSignal(room, 'g1', 'h1', 'offer', { type: 'offer', sdp: 'pc:99 offer' });
    net.hub.bus.push({ room, id: 50, from: 'g1', payload: 'late' });

    host?.mesh.close();
    const requests = net.hub.requests.length;
    const counts = [host?.reports.length, host?.rosters.length, host?.messages.length];
    const pcs = net.rtc.pcs.length;
    net.hub.release();
    failing = false;
    pc.onconnectionstatechange?.({});
    pc.onnegotiationneeded?.({});
    pc.onicecandidate?.({ candidate: { candidate: 'c', sdpMid: '0', sdpMLineIndex: 0, usernameFragment: 'u' } });
    state.onopen?.({});
    state.onmessage?.({ data: '{"t":"d","d":1}' });
    state.onmessage?.({ data: '{"t":"pong"}' });
    guest?.mesh.send(JSON.stringify('to a closed peer'));
    await net.clock.advance(60_000);

    assert.deepEqual(net.hub.requests.slice(requests).filter((r) => r.peer === 'h1'), []);
    assert.deepEqual([host?.reports.length, host?.rosters.length, host?.messages.length], counts);
    assert.deepEqual(host?.bus, []);
    assert.equal(net.rtc.pcs.length, pcs);
    assert.equal(host?.mesh.peers.size, 0);
    assert.equal(pc.closed, true);
    assert.deepEqual(host?.warnings, []);
    assert.equal(net.hub.posts('leave', 'h1').length, 1);
  });
});
