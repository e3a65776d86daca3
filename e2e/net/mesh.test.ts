// The peer mesh in headless Chromium against the real host's hub: pages of one browser connect
// over loopback host candidates (no ICE servers), exchange messages on both channels, measure
// round trips, notice a page that leaves, and fall back to the hub's relay when WebRTC cannot
// connect at all.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import type { LabSnapshot } from './mesh-lab';
import { join, labSource, meshed, openPeers, randomId, until, type Peer } from './mesh-page';

const session = hostAndBrowser();

before(async () => {
  await labSource();
});

/** A host and `count - 1` guests joined to a fresh room, in that order. */
async function room(count: number, stubRtc = false): Promise<Peer[]> {
  const ids = [randomId('h'), ...Array.from({ length: count - 1 }, () => randomId('g'))];
  const peers = await openPeers(session.browser, ids);
  const name = randomId('bv');
  for (const peer of peers) await join(peer, name, stubRtc);
  return peers;
}

const closeAll = async (peers: Peer[]): Promise<void> => {
  await peers[0]?.page.context().close();
};

for (const count of [2, 4]) {
  test(`${count} pages form a full mesh over host candidates and reach each other on both channels`, async () => {
    const peers = await room(count);
    await until(peers, meshed(count));
    for (const peer of peers) {
      await peer.page.evaluate((id) => {
        window.meshLab.broadcast({ t: 's', from: id });
        window.meshLab.send({ t: 'hello', from: id });
      }, peer.id);
    }
    const snaps = await until(
      peers,
      (snap) => snap.messages.length === 2 * (count - 1) && snap.peers.every((p) => typeof p.rttMs === 'number'),
    );
    for (const snap of snaps) {
      const others = peers.map((p) => p.id).filter((id) => id !== snap.selfId);
      assert.deepEqual(
        [...snap.messages].sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b))),
        others
          .flatMap((id) => [
            [id, { t: 'hello', from: id }, 'reliable'],
            [id, { t: 's', from: id }, 'state'],
          ])
          .sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b))),
      );
      assert.deepEqual(snap.peers.map((p) => p.id).sort(), [...others].sort());
      for (const info of snap.peers) {
        assert.equal(info.connectionState, 'connected');
        assert.equal(info.candidateType, 'host');
        assert.ok(Number.isInteger(info.rttMs) && (info.rttMs as number) >= 0);
      }
      assert.deepEqual(
        snap.links.map((link) => link.iceServers),
        others.map(() => 0),
        '"?ice=none" leaves the ICE server list empty',
      );
      assert.deepEqual(snap.bus, [], 'nothing went through the relay');
    }
    for (const peer of peers) assert.deepEqual(peer.problems, [], peer.id);
    await closeAll(peers);
  });
}

test('a page that leaves is gone from the others at their first poll after its "leave"', async () => {
  const peers = await room(3);
  await until(peers, meshed(3));
  const [host, guest, leaving] = peers as [Peer, Peer, Peer];
  const staying = [host, guest];
  const leftAt = await leaving.page.evaluate(() => window.meshLab.close());
  await leaving.page.close();
  // The beacon is on its way at once; the others poll every 2 s now that they are connected.
  const snaps = await until(staying, (snap) => snap.rosters.some((roster) => roster.at > leftAt + 100));
  for (const snap of snaps) {
    const first = snap.rosters.find((roster) => roster.at > leftAt + 100);
    assert.ok(first && !first.ids.includes(leaving.id), `${snap.selfId}: ${JSON.stringify(first)}`);
    assert.ok(!first.links.includes(leaving.id), 'the link went in the same poll');
    assert.ok(!snap.peers.some((p) => p.id === leaving.id));
    assert.ok(snap.rosters.some((roster) => roster.ids.includes(leaving.id)), 'it was listed before');
  }
  await closeAll(staying);
});

test('when no data channel can open, messages still travel through the relay', async () => {
  const peers = await room(2, true);
  const [a, b] = peers as [Peer, Peer];
  await until(peers, (snap) => snap.links.length === 1);
  await a.page.evaluate(() => window.meshLab.relay({ t: 'i', seq: 1 }));
  await b.page.evaluate(() => window.meshLab.relay({ t: 'hello', seats: { x: 0 } }));
  const [sa, sb] = await until(peers, (snap) => snap.bus.length === 1);
  assert.deepEqual(sa?.bus, [[b.id, { t: 'hello', seats: { x: 0 } }]]);
  assert.deepEqual(sb?.bus, [[a.id, { t: 'i', seq: 1 }]]);
  for (const snap of [sa, sb]) {
    assert.deepEqual(snap?.hasOpen, { state: false, reliable: false });
    assert.deepEqual(snap?.messages, []);
  }
  // A second copy would come with a later poll: wait until each page has had two more polls
  // answered and handled (a third begins only after them), then count again.
  const polls = (snap: LabSnapshot): number => snap.requests.filter((r) => r.method === 'GET').length;
  const first = new Map([sa, sb].map((snap) => [snap!.selfId, polls(snap!)]));
  const later = await until(peers, (snap) => polls(snap) >= first.get(snap.selfId)! + 3);
  assert.deepEqual(
    later.map((snap) => snap.bus.length),
    [1, 1],
    'a message is delivered once',
  );
  await closeAll(peers);
});
