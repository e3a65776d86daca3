// A stranger with nothing but the room's code, against two real pages in a live match on the
// real host: it cannot speak for either page (the hub refuses its forged posts and leaves), and
// what it says as itself (goodbye, pause, a start with seats, junk offers, a message nested past
// what the pages parse) changes nothing: the match plays on.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, origin } from '../harness';
import { afterSteps, dump, host, hud, onScreen, openGamePage, setKeys, until, type GamePage } from './online-page';

const session = hostAndBrowser();

/** A POST to the hub as the stranger sends it; the status and the body. */
async function post(body: Record<string, unknown>): Promise<[number, string]> {
  const response = await fetch(`${origin}/api/rtc`, { method: 'POST', body: JSON.stringify(body) });
  return [response.status, await response.text()];
}

test('a stranger with the code cannot end, pause or steer a match', async () => {
  const hostPage = await openGamePage(session.browser);
  const code = await host(hostPage);
  const guest = await openGamePage(session.browser, `/?join=${code}&ice=none`);
  const pages = [hostPage, guest];
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await until(pages, async (p) => (await hud(p)).netDirect, 20_000, 'a direct channel');
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');

  // The stranger joins under an id that looks like a host's, and reads the roster.
  const room = `bv${code}`;
  const [joined, entry] = await post({ op: 'join', room, peer: 'hzzzzzzz', name: 'Host' });
  assert.equal(joined, 200, entry);
  const { secret } = JSON.parse(entry) as { secret: string };
  const roster = (await (
    await fetch(`${origin}/api/rtc?room=${room}&peer=hzzzzzzz`, { headers: { Authorization: `Bearer ${secret}` } })
  ).json()) as { host: string; peers: { id: string }[] };
  const hostId = roster.host;
  const guestId = roster.peers.map((p) => p.id).find((id) => id !== hostId && id !== 'hzzzzzzz') as string;
  assert.ok(hostId.startsWith('h') && guestId?.startsWith('g'), JSON.stringify(roster));

  // Speaking for the others: every one refused.
  const forged: Record<string, unknown>[] = [
    { op: 'bus', room, from: guestId, payload: { t: 'bye', q: 900 }, secret },
    { op: 'bus', room, from: hostId, payload: { t: 'pause', q: 901 }, secret },
    { op: 'leave', room, peer: guestId, secret },
    { op: 'leave', room, peer: hostId },
    { op: 'signal', room, from: hostId, to: guestId, kind: 'offer', payload: { type: 'offer', sdp: 'junk' }, secret },
  ];
  for (const body of forged) assert.equal((await post(body))[0], 403, JSON.stringify(body));

  // Speaking as itself: heard by the pages, and of no account.
  let deep: unknown = 1;
  for (let i = 0; i < 300; i++) deep = [deep];
  const own: unknown[] = [
    { t: 'bye', q: 1 },
    { t: 'pause', q: 2 },
    { t: 'go', q: 3, k: 99999, seats: { hzzzzzzz: 0, [guestId]: 1 } },
    { t: 'hello', q: 4, seats: { hzzzzzzz: 1 } },
    { t: 'd', deep },
  ];
  for (const payload of own) assert.equal((await post({ op: 'bus', room, from: 'hzzzzzzz', payload, secret }))[0], 200);
  for (const to of [hostId, guestId]) {
    const junk = { op: 'signal', room, from: 'hzzzzzzz', to, kind: 'offer', payload: { type: 'offer', sdp: 'junk' }, secret };
    assert.equal((await post(junk))[0], 200);
  }

  // The pages hear all of it within a poll or two (every 2 s now that they are direct); the
  // guest holds a key meanwhile, and the match goes on.
  const before = await dump(guest);
  await setKeys(guest, ['KeyD']);
  await afterSteps(hostPage, 240, 'the match goes on');
  const after = await dump(guest);
  await setKeys(guest, []);
  for (const p of pages) {
    const seen = await dump(p);
    assert.equal(seen.screen, 'playing');
    assert.equal(seen.netStatus, 'connected');
    assert.ok(seen.peers.some((peer) => peer.state === 'connected'), 'the direct link holds');
  }
  assert.equal(after.localSlot, 1, 'the guest keeps its seat');
  const moved = (d: typeof before): number => d.players.find((p) => p.slot === 1)?.x ?? NaN;
  assert.notEqual(moved(after), moved(before), 'the guest still plays');
  assert.equal((await hud(hostPage)).resultKey, '');
  for (const p of pages) {
    assert.deepEqual(p.problems, []);
    await p.page.context().close();
  }
});
