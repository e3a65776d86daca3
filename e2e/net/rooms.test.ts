// Rooms that keep playing, in headless Chromium against the real host over real WebRTC: in a
// room of four, a guest whose tab dies is dropped and the three others play on to a winner; a
// guest that reloads mid-match takes its seat back; and after the host's tab closes, a guest's
// results lead back to the menu, not into a match without a host. The rules themselves are
// tested natively (tests/net/membership_test.cpp); these check the real pages and links.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, origin } from '../harness';
import { type GamePage } from './online-page';
import { allPages, archer, crash, dumpOf, joinLink, playingRoom, standing, waitFor } from './robustness-page';

const session = hostAndBrowser();

interface RoomHud {
  screen: string;
  result: string;
  resultKey: string;
  banner: string;
  bannerSlot: number;
  netHostLeft: boolean;
  netWatching: boolean;
  fighters: { slot: number; left: boolean }[];
}

type Automation = { frag(): void; test: { hud(): RoomHud } };

const hudOf = (g: GamePage): Promise<RoomHud> =>
  g.page.evaluate(() => (window as unknown as { belvane: Automation }).belvane.test.hud());

/** Records, from inside the page every 10 ms, each banner it shows with the slot it is about. */
async function recordBanners(g: GamePage): Promise<void> {
  await g.page.evaluate(() => {
    const seen: string[] = [];
    (window as unknown as { banners: string[] }).banners = seen;
    setInterval(() => {
      const hud = (window as unknown as { belvane: Automation }).belvane.test.hud();
      const entry = `${hud.banner}@${hud.bannerSlot}`;
      if (hud.banner && !seen.includes(entry)) seen.push(entry);
    }, 10);
  });
}

const bannersOf = (g: GamePage): Promise<string[]> =>
  g.page.evaluate(() => (window as unknown as { banners: string[] }).banners);

const closeAll = (pages: GamePage[]) => Promise.all(pages.map((p) => p.page.context().close().catch(() => undefined)));

test("a room of four: a guest's tab dies, the three others play on and one of them wins", async () => {
  const { pages } = await playingRoom(session.browser, 3, 5);
  try {
    const hostPage = pages[0]!;
    const victim = pages[3]!;
    const survivors = pages.slice(0, 3);
    const slot = (await dumpOf(victim)).localSlot;
    await Promise.all(survivors.map(recordBanners));
    await crash(victim);
    await allPages(
      survivors,
      'the crashed guest listed as left, the match going on',
      async (p) => {
        const h = await hudOf(p);
        return h.screen === 'playing' && h.fighters.some((f) => f.slot === slot && f.left);
      },
      15_000,
    );
    for (const p of survivors) {
      assert.ok((await bannersOf(p)).includes(`P${slot + 1} left@${slot}`), 'the banner, in its colour');
      assert.ok((await archer(p, slot)).dead, 'its archer is out of the arena');
    }
    // The host takes the kills it needs; everyone left sees its win.
    await waitFor(
      'the host to win',
      async () => {
        if ((await hudOf(hostPage)).screen === 'results') return true;
        await hostPage.page.evaluate(() => (window as unknown as { belvane: Automation }).belvane.frag());
        return false;
      },
      20_000,
      undefined,
      400,
    );
    await allPages(survivors, 'the results on every page left', async (p) => (await hudOf(p)).screen === 'results');
    for (const p of survivors) {
      const h = await hudOf(p);
      assert.equal(h.resultKey, 'p0');
      assert.ok(h.fighters.some((f) => f.slot === slot && f.left), 'the results list the leaver as left');
    }
    for (const p of survivors) assert.deepEqual(p.problems, []);
  } finally {
    await closeAll(pages);
  }
});

test('a guest that reloads mid-match takes its seat back and moves again', async () => {
  const { pages, code } = await playingRoom(session.browser, 3);
  try {
    const hostPage = pages[0]!;
    const guest = pages[2]!;
    const slot = (await dumpOf(guest)).localSlot;
    const reloadedAt = Date.now();
    // A reload, as a player presses it: the page's address still names the room.
    const url = (await guest.page.reload())?.url() ?? '';
    assert.equal(new URL(url, origin).searchParams.get('join'), code);
    await guest.page.waitForFunction(() => (window as unknown as { belvane?: unknown }).belvane !== undefined);
    await waitFor(
      'the reloaded guest back in its seat',
      async () => {
        const d = await dumpOf(guest);
        return d.screen === 'playing' && d.localSlot === slot && !(await hudOf(guest)).netWatching;
      },
      15_000,
      async () => JSON.stringify([await dumpOf(guest), await hudOf(guest)]),
    );
    await guest.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await guest.page.keyboard.down('KeyD');
    let movingAt = 0;
    try {
      const from = await waitFor('its archer back in the host\'s arena', async () => {
        const a = await archer(hostPage, slot);
        return a.dead ? undefined : a;
      }, 10_000);
      await waitFor(
        "the host to move the returned guest's archer",
        async () => {
          const now = await archer(hostPage, slot);
          const dx = Math.abs(now.x - from.x);
          return Math.min(dx, 960 - dx) > 20;
        },
        5000,
      );
      movingAt = Date.now();
    } finally {
      await guest.page.keyboard.up('KeyD');
    }
    console.log(`# figure: reload to moving again ${movingAt - reloadedAt} ms`);
    const hostHud = await hudOf(hostPage);
    assert.equal(hostHud.screen, 'playing', 'the match went on');
    assert.ok(!hostHud.fighters.some((f) => f.left), 'nobody is listed as left');
    await standing([guest, hostPage], slot);
    for (const p of pages) assert.deepEqual(p.problems, []);
  } finally {
    await closeAll(pages);
  }
});

test("after the host's tab closes, a guest's first results button goes back to the menu", async () => {
  const { pages } = await playingRoom(session.browser, 1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  try {
    await hostPage.page.close({ runBeforeUnload: true });
    await waitFor(
      'the guest to show its results',
      async () => (await hudOf(guest)).screen === 'results',
      10_000,
      async () => JSON.stringify(await hudOf(guest)),
    );
    const h = await hudOf(guest);
    assert.equal(h.result, 'Friend left');
    assert.ok(h.netHostLeft);
    const buttons = await guest.page.locator('.dialog-actions button').allTextContents();
    assert.deepEqual(buttons, ['Back to menu']);
    await guest.page.keyboard.press('Enter');
    await waitFor('the menu', async () => (await hudOf(guest)).screen === 'menu', 5000);
    await guest.page.waitForTimeout(500);
    assert.equal((await hudOf(guest)).screen, 'menu', 'and no match without a host after it');
    assert.deepEqual(guest.problems, []);
  } finally {
    await closeAll(pages);
  }
});
