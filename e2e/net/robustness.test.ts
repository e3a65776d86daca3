// Online play when things go wrong, in headless Chromium against the real host over real WebRTC:
// a tab whose renderer dies is noticed by everyone else within seconds, in rooms of two and four,
// host or guest; jump taps of a guest, held or shorter than a frame, all reach the host's world on
// a clean link and on a delayed, lossy one, and quick taps jump in a local duel too; a guest that
// reloads mid-match comes back by its link and plays the host's next match.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, origin } from '../harness';
import { openGamePage, type GamePage } from './online-page';
import {
  allPages,
  archer,
  countJumps,
  crashInRoom,
  dumpOf,
  hudOf,
  impair,
  impaired,
  joinLink,
  playingRoom,
  standing,
  startLocalDuel,
  waitFor,
  type TapKind,
} from './robustness-page';

const session = hostAndBrowser();

async function shellRunning(g: GamePage): Promise<void> {
  await g.page.waitForFunction(() => (window as unknown as { belvane?: unknown }).belvane !== undefined, undefined, {
    timeout: 30_000,
  });
}

// Generous on purpose: the aim is under 5 s, which the figures report.
const noticeDeadlineMs = 15_000;

// A room of four goes on without a crashed guest (rooms.test.ts).
const crashCases: { size: number; crashed: 'host' | 'guest' }[] = [
  { size: 2, crashed: 'guest' },
  { size: 2, crashed: 'host' },
  { size: 4, crashed: 'host' },
];

for (const { size, crashed } of crashCases) {
  test(`a room of ${size}: the ${crashed}'s tab dies and every other page ends with "Friend left"`, async () => {
    const outcome = await crashInRoom(session.browser, size, crashed, noticeDeadlineMs);
    assert.equal(outcome.results.length, size - 1);
    assert.deepEqual(
      outcome.results,
      outcome.results.map(() => 'Friend left'),
      `results after ${JSON.stringify(outcome.noticeMs)} ms`,
    );
    assert.deepEqual(outcome.problems, [], 'the pages that stay take it without an error');
    // A guest whose host went quiet says so while it waits, before it gives up.
    if (crashed === 'host') {
      assert.deepEqual(
        outcome.reconnectingSeen,
        outcome.reconnectingSeen.map(() => true),
        'every guest showed "reconnecting" before the end',
      );
    }
  });
}

const tapCells: { network: 'clean' | 'impaired'; kind: TapKind }[] = [
  { network: 'clean', kind: 'held' },
  { network: 'clean', kind: 'quick' },
  { network: 'impaired', kind: 'held' },
  { network: 'impaired', kind: 'quick' },
];

test('every jump tap of a guest reaches the host, held or quicker than a frame, clean or lossy', async (t) => {
  const { pages } = await playingRoom(session.browser, 1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  try {
    const slot = (await dumpOf(guest)).localSlot;
    let network = 'clean';
    // The clean cells first: the impairment stays for the rest of the match.
    for (const cell of tapCells) {
      const how = cell.kind === 'held' ? 'held 70 ms' : 'down and up inside one frame';
      await t.test(`${cell.network}, ${how}`, async () => {
        if (cell.network !== network) {
          await Promise.all(pages.map((p) => impair(p, impaired)));
          network = cell.network;
        }
        const jumps = await countJumps(guest, hostPage, slot, cell.kind, 12);
        assert.equal(jumps, 12, `jumps the host started for the guest's 12 taps`);
      });
    }
  } finally {
    await Promise.all(pages.map((p) => p.page.context().close()));
  }
});

test('a local duel: Space taps quicker than a frame each make the archer jump', async () => {
  const g = await openGamePage(session.browser, '/');
  try {
    await startLocalDuel(g);
    const jumps = await countJumps(g, g, 0, 'quick', 8);
    assert.equal(jumps, 8, 'jumps for 8 quick taps');
    assert.deepEqual(g.problems, []);
  } finally {
    await g.page.context().close();
  }
});

test('a guest that reloads mid-match comes back by its link and plays the host\'s next match', async () => {
  const { pages, code } = await playingRoom(session.browser, 1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  try {
    const reloaded = (await guest.page.reload())?.url() ?? '';
    await shellRunning(guest);
    await waitFor(
      'the host to end its match when the guest reloads',
      async () => {
        const h = await hudOf(hostPage);
        return h.screen === 'results' ? h : undefined;
      },
      6000,
      async () => JSON.stringify(await dumpOf(hostPage)),
    );
    assert.equal((await hudOf(hostPage)).result, 'Friend left');

    // The reloaded page comes back by itself into the room the host still holds.
    assert.equal(new URL(reloaded, origin).searchParams.get('join'), code);
    await allPages([hostPage, guest], 'the returning guest connected directly', async (p) => {
      const h = await hudOf(p);
      return h.netDirect && (await dumpOf(p)).peers.some((peer) => peer.state === 'connected');
    });

    // The host's next start takes it in.
    await hostPage.page.evaluate(() =>
      (window as unknown as { belvane: { test: { shell(): { retry(): void } } } }).belvane.test.shell().retry(),
    );
    const playing = async (p: GamePage): Promise<boolean> => (await dumpOf(p)).screen === 'playing';
    await allPages([hostPage, guest], 'both playing the next match', playing);
    const slot = (await dumpOf(guest)).localSlot;
    assert.equal(slot, 1, 'the returning guest has the free seat');
    assert.ok((await dumpOf(hostPage)).players.some((p) => p.slot === slot), 'the host has an archer for it');

    // Its keys drive its archer in the host's world.
    await standing([guest, hostPage], slot);
    const from = await archer(hostPage, slot);
    await guest.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await guest.page.keyboard.down('KeyD');
    try {
      await waitFor(
        "the host to move the returning guest's archer",
        async () => {
          const now = await archer(hostPage, slot);
          const dx = Math.abs(now.x - from.x);
          return Math.min(dx, 960 - dx) > 40;
        },
        5000,
        async () => JSON.stringify([from, await archer(hostPage, slot), await archer(guest, slot)]),
      );
    } finally {
      await guest.page.keyboard.up('KeyD');
    }
    for (const p of pages) assert.deepEqual(p.problems, []);
  } finally {
    await Promise.all(pages.map((p) => p.page.context().close()));
  }
});
