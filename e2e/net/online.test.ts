// Online play in headless Chromium against the real host: real game pages, real WebRTC over
// loopback (no ICE servers), the real hub. Pages host, join by typed code and by link, start,
// fight until a kill shows everywhere, pause together, rematch and leave; the same over the
// hub's relay alone; and a host whose tab is hidden keeps the match going.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser } from '../harness';
import {
  afterSteps,
  dump,
  fightUntilKills,
  frag,
  host,
  hud,
  joinByTyping,
  onScreen,
  openGamePage,
  setKeys,
  until,
  type GamePage,
} from './online-page';

const session = hostAndBrowser();

/** A host page and `guests` pages joined to its room, the first guest by link, the rest by typing. */
async function room(guests: number, noRtc = false): Promise<GamePage[]> {
  const hostPage = await openGamePage(session.browser, '/?ice=none', noRtc);
  const code = await host(hostPage);
  const pages = [hostPage];
  for (let i = 0; i < guests; i++) {
    if (i === 0) {
      pages.push(await openGamePage(session.browser, `/?join=${code}&ice=none`, noRtc));
    } else {
      const page = await openGamePage(session.browser, '/?ice=none', noRtc);
      await joinByTyping(page, code);
      pages.push(page);
    }
  }
  // A full room starts by itself, so the lobby may already have given way to the match.
  await until(
    pages,
    async (p) => ['lobby', 'playing'].includes((await dump(p)).screen),
    20_000,
    'every page in the room',
  );
  return pages;
}

async function closeAll(pages: GamePage[]): Promise<void> {
  for (const p of pages) {
    assert.deepEqual(p.problems, []);
    await p.page.context().close();
  }
}

test('two pages: join by link, start, fight, pause together, rematch and leave', async () => {
  const pages = await room(1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  const code = (await hud(hostPage)).netCode;
  // While it is in the room, the guest's address names it: a reload comes back in.
  assert.equal(new URL(guest.page.url()).searchParams.get('join'), code);
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await until(pages, async (p) => (await hud(p)).netDirect, 20_000, 'a direct channel');
  const lobby = await hud(hostPage);
  assert.deepEqual(
    lobby.lobbySeats.map((s) => [s.filled, s.you]),
    [
      [true, true],
      [true, false],
      [false, false],
      [false, false],
    ],
  );
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');
  const hostDump = await dump(hostPage);
  const guestDump = await dump(guest);
  assert.equal(hostDump.netRole, 'host');
  assert.equal(guestDump.netRole, 'guest');
  assert.equal(guestDump.localSlot, 1);
  for (const d of [hostDump, guestDump]) {
    assert.equal(d.netStatus, 'connected');
    assert.deepEqual(
      d.peers.map((p) => p.state),
      ['connected'],
    );
  }

  await fightUntilKills(pages, 1);
  // Pings go every 2 s on the direct channel: by now each page shows a loopback round trip.
  await until(pages, async (p) => typeof (await dump(p)).rtt === 'number', 10_000, 'a measured round trip');
  for (const p of pages) {
    const { rtt } = await dump(p);
    assert.ok(Number.isInteger(rtt) && rtt! >= 0 && rtt! < 1000, `round trip ${rtt} ms`);
  }

  // Pausing on the guest pauses the host; resuming on the host resumes both.
  await guest.page.locator('[aria-label="Pause"]').click();
  await until(pages, onScreen('paused'), 10_000, 'everyone paused');
  await hostPage.page.getByRole('button', { name: 'Resume' }).click();
  await until(pages, onScreen('playing'), 10_000, 'everyone playing');

  // To the end of the match (the kill goal is 5: the first kill was fought for, the rest come from
  // the host's test hook), then a rematch that starts afresh.
  await until(
    pages,
    async (p) => {
      if (p === hostPage && (await hud(p)).screen === 'playing') await frag(hostPage);
      return (await hud(p)).screen === 'results';
    },
    10_000,
    'the results',
  );
  const results = await Promise.all(pages.map(hud));
  assert.equal(results[0]?.resultKey, results[1]?.resultKey);
  const winner = results[0]?.resultKey === 'p0' ? 0 : 1;
  assert.equal(results[winner]?.result, 'You win');
  await hostPage.page.getByRole('button', { name: 'Rematch' }).click();
  await until(pages, onScreen('playing'), 10_000, 'the rematch');
  // Afresh: no kills carried over (five of them would end it at its first step), and two
  // seconds of the host's steps later it still runs.
  for (const p of pages) {
    const h = await hud(p);
    assert.deepEqual([h.resultKey, h.fighters.map((f) => f.kills)], ['', [0, 0]], 'the rematch starts afresh');
  }
  await afterSteps(hostPage, 120, 'the rematch runs');
  for (const p of pages) assert.equal((await hud(p)).screen, 'playing', 'the rematch does not end at once');

  // The guest leaves through the pause dialog: the host sees "Friend left".
  await guest.page.locator('[aria-label="Pause"]').click();
  await guest.page.getByRole('button', { name: 'Quit to menu' }).click();
  await until([hostPage], onScreen('results'), 10_000, 'the host hears of it');
  assert.equal((await hud(hostPage)).result, 'Friend left');
  assert.equal((await dump(guest)).netStatus, 'idle');
  assert.ok(!new URL(guest.page.url()).searchParams.has('join'), 'once out of the room, a reload stays out');
  await closeAll(pages);
});

test('four pages: a full room starts by itself, a kill shows everywhere, one leaves and the rest play on', async () => {
  const pages = await room(3);
  await until(pages, onScreen('playing'), 30_000, 'the match of four');
  // A guest that starts on a snapshot before "go" plays the seat an earlier "hello" gave it
  // until "go" brings the final ones: the slots settle on four different seats.
  let slots: number[] = [];
  for (const deadline = Date.now() + 10_000; Date.now() < deadline; ) {
    slots = await Promise.all(pages.map(async (p) => (await dump(p)).localSlot));
    if ([...slots].sort().join() === '0,1,2,3') break;
    await new Promise((done) => setTimeout(done, 100));
  }
  assert.deepEqual([...slots].sort(), [0, 1, 2, 3]);
  await fightUntilKills(pages, 1);
  const leaving = pages[3] as GamePage;
  const leftSlot = slots[3] as number;
  await leaving.page.context().close();
  // The three who stay play on, and every page lists the leaver as left.
  const staying = pages.slice(0, 3);
  const listsLeaver = async (p: GamePage): Promise<boolean> =>
    (await hud(p)).fighters.some((f) => f.slot === leftSlot && (f as { left?: boolean }).left === true);
  await until(staying, listsLeaver, 15_000, `P${leftSlot + 1} listed as left on the others`);
  for (const p of staying) assert.equal((await hud(p)).screen, 'playing', 'the match goes on');
  await closeAll(staying);
});

test('without data channels the match runs over the relay alone', async () => {
  const pages = await room(1, true);
  const [hostPage] = pages as [GamePage, GamePage];
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');
  for (const p of pages) assert.equal((await hud(p)).netDirect, false);
  await fightUntilKills(pages, 1);
  await closeAll(pages);
});

test('a host whose tab is hidden keeps the match going for its guest', async () => {
  const pages = await room(1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');
  await afterSteps(hostPage, 30, 'past the spawn delay'); // 0.5 s of steps; the delay is 0.4 s

  // Hidden as a browser hides it: no more animation frames, visibility "hidden".
  await hostPage.page.evaluate(() => {
    const w = window as unknown as { heldFrames: FrameRequestCallback[]; realRaf: typeof requestAnimationFrame };
    w.heldFrames = [];
    w.realRaf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
      w.heldFrames.push(callback);
      return 0;
    };
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const before = await dump(hostPage);
  const guestBefore = await dump(guest);
  const moved = (a?: { x: number; y: number }, b?: { x: number; y: number }) =>
    a && b ? Math.hypot(a.x - b.x, a.y - b.y) : 0;
  // The hidden host keeps stepping (the wait fails if its tick stops), and the guest's held key
  // moves the guest's archer in the host's world.
  await setKeys(guest, ['KeyD']);
  const mid = await afterSteps(hostPage, 72, 'the hidden host steps on');
  const guestMid = await dump(guest);
  await setKeys(guest, []);
  const after = await afterSteps(hostPage, 60, 'the hidden host steps on');
  assert.equal(after.screen, 'playing', 'hiding does not pause an online match');
  assert.ok(moved(guestBefore.players[1], guestMid.players[1]) > 40, 'the guest moves on its screen');
  assert.ok(
    moved(before.players[1], mid.players[1]) > 40,
    `the hidden host moved the guest's archer: ${JSON.stringify([before.players[1], mid.players[1]])}`,
  );

  // Back in view: animation frames take over again.
  await hostPage.page.evaluate(() => {
    const w = window as unknown as { heldFrames: FrameRequestCallback[]; realRaf: typeof requestAnimationFrame };
    window.requestAnimationFrame = w.realRaf;
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    document.dispatchEvent(new Event('visibilitychange'));
    for (const callback of w.heldFrames.splice(0)) window.requestAnimationFrame(callback);
  });
  await afterSteps(hostPage, 30, 'animation frames drive it again');
  await closeAll(pages);
});
