// Mesh figures on loopback in headless Chromium against the real host: the time from `join` on the
// second page until both channels are open on both pages (median of 10 rooms), hub polls per
// second of one peer before and after its connection, and the hub's request rate while 4 pages
// sit connected. Reported, never asserted against a time. Written to build/figures/mesh.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import { join, labSource, meshed, openPeers, randomId, snapshot, until, type Peer } from './mesh-page';
import type { LabSnapshot } from './mesh-lab';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};

before(async () => {
  await labSource();
});

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/mesh.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

const median = (values: number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length / 2;
  const at = (i: number): number => sorted[i] as number;
  return sorted.length % 2 ? at(Math.floor(mid)) : (at(mid - 1) + at(mid)) / 2;
};
const round = (x: number, digits = 1): number => Math.round(x * 10 ** digits) / 10 ** digits;

/** Hub requests (or only polls) a snapshot shows in [from, to), per second. */
function rate(snap: LabSnapshot, from: number, to: number, pollsOnly: boolean): number {
  const inside = snap.requests.filter((r) => r.at >= from && r.at < to && (!pollsOnly || r.method === 'GET'));
  return inside.length / ((to - from) / 1000);
}

const now = (peer: Peer): Promise<number> => peer.page.evaluate(() => performance.timeOrigin + performance.now());
const pause = (ms: number): Promise<void> => new Promise((done) => setTimeout(done, ms));

test('time from join on the second page until both channels are open on both', async () => {
  const times: number[] = [];
  const [host, guest] = (await openPeers(session.browser, ['h', 'g'])) as [Peer, Peer];
  for (let round = 0; round < 10; round += 1) {
    // A fresh room and fresh ids each time; starting a mesh closes the page's previous one.
    host.id = randomId('h');
    guest.id = randomId('g');
    const name = randomId('bv');
    await join(host, name);
    await join(guest, name);
    const [h, g] = await until([host, guest], meshed(2));
    const opened = Math.max(h?.links[0]?.openAt ?? NaN, g?.links[0]?.openAt ?? NaN);
    times.push(opened - (g?.joinedAt ?? NaN));
  }
  await host.page.context().close();
  assert.ok(times.every(Number.isFinite));
  figures['connectMs'] = {
    median: round(median(times)),
    min: round(Math.min(...times)),
    max: round(Math.max(...times)),
    all: times.map((t) => round(t)),
  };
});

test('polls per second of one peer alone, then of each of 4 connected pages, and their hub requests', async () => {
  const peers = await openPeers(session.browser, [randomId('h'), randomId('g'), randomId('g'), randomId('g')]);
  const [first] = peers as [Peer];
  const name = randomId('bv');
  await join(first, name);
  const aloneFrom = await now(first);
  await pause(2000);
  const aloneTo = await now(first);
  for (const peer of peers.slice(1)) await join(peer, name);
  await until(peers, meshed(4));
  await pause(500); // lets a fast poll scheduled before the last channel opened pass
  const from = await now(first);
  await pause(6000);
  const to = await now(first);
  const snaps = await Promise.all(peers.map(snapshot));
  figures['pollsPerSecond'] = {
    alone: round(rate(snaps[0] as LabSnapshot, aloneFrom, aloneTo, true), 2),
    connected: snaps.map((snap) => round(rate(snap, from, to, true), 2)),
  };
  figures['hubRequestsPerSecond4Connected'] = round(
    snaps.reduce((sum, snap) => sum + rate(snap, from, to, false), 0),
    2,
  );
  await first.page.context().close();
});
