// The game in Firefox, on the paths where engines differ: start-up (modules, wasm, pictures,
// canvas), keys held through a match, mouse drags in the designer, and online play with a
// Chromium host (WebRTC between two engines, or the relay where they find no path). The full
// behaviour is the Chromium suite's; this set stays small.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'puppeteer-core';

import { canvasColours } from '../game/game-page';
import { launchBrowser } from '../harness';
import { dump as chromiumDump, host, hud, openGamePage, until as untilOn } from '../net/online-page';
import { frames, hostAndFirefox, openFirefoxGame, designerPoint, until } from './firefox-page';

const session = hostAndFirefox();

const dump = (page: Page) => page.evaluate(() => window.belvane!.dump());

/** Holds `key` through Firefox's input for `count` frames, as a hand does, then lets it go. */
async function hold(page: Page, key: 'KeyA' | 'KeyD', count: number): Promise<void> {
  await page.keyboard.down(key);
  await frames(page, count);
  await page.keyboard.up(key);
  await frames(page, 2);
}

test('the page boots with every picture and no error, and draws the title', async () => {
  const { page, errors, close } = await openFirefoxGame(session.firefox);
  assert.equal(await page.evaluate(() => document.body.dataset['core']), 'belvane-core 1');
  await page.evaluate(() => window.belvane!.test.loaded());
  assert.deepEqual(await page.evaluate(() => window.belvane!.test.sprites()), new Array(23).fill(true));
  assert.equal((await dump(page)).screen, 'menu');
  await frames(page, 2);
  const colours = await page.evaluate(canvasColours);
  assert.ok(colours > 200, `the title shows ${colours} colours`);
  assert.deepEqual(errors, []);
  await close();
});

test('a versus-AI match runs and takes held keys', async () => {
  const { page, errors, close } = await openFirefoxGame(session.firefox);
  await page.evaluate(() => window.belvane!.test.play('duel-ai', 'duel'));
  await until(async () => (await dump(page)).screen === 'playing', 'the match');
  const world = await dump(page);
  assert.ok(world.players.some((p) => p.isAi), 'a computer rival');
  // Past the spawn delay, standing.
  await frames(page, 40);
  const x0 = await page.evaluate(() => window.belvane!.getX());
  await hold(page, 'KeyD', 20);
  const x1 = await page.evaluate(() => window.belvane!.getX());
  assert.ok(x1 > x0 + 20, `right: ${x0} to ${x1}`);
  await hold(page, 'KeyA', 20);
  const x2 = await page.evaluate(() => window.belvane!.getX());
  assert.ok(x2 < x1 - 20, `left: ${x1} to ${x2}`);
  await frames(page, 30);
  const y0 = await page.evaluate(() => window.belvane!.getY());
  await page.keyboard.down('KeyW');
  let highest = y0;
  for (let i = 0; i < 8; i++) {
    await frames(page, 2);
    highest = Math.min(highest, await page.evaluate(() => window.belvane!.getY()));
  }
  await page.keyboard.up('KeyW');
  assert.ok(highest < y0 - 10, `a jump: from ${y0} up to ${highest}`);
  assert.equal((await dump(page)).screen, 'playing');
  assert.deepEqual(errors, []);
  await close();
});

test('the designer draws a piece with a mouse drag', async () => {
  const { page, errors, close } = await openFirefoxGame(session.firefox);
  await page.evaluate(() => window.belvane!.test.shell().openEditor());
  await page.waitForSelector('.designer');
  const state = () => page.evaluate(() => window.belvane!.test.shell().designer.state());
  assert.equal((await state()).stats.plats, 3, 'the blank arena');
  const a = await designerPoint(page, 160, 200);
  const b = await designerPoint(page, 264, 232);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await frames(page, 2);
  await page.mouse.move(b.x, b.y, { steps: 4 });
  await frames(page, 2);
  await page.mouse.up();
  await frames(page, 2);
  assert.equal((await state()).stats.plats, 4);
  const drawn = JSON.parse(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard())) as {
    platforms: unknown[];
  };
  assert.deepEqual(drawn.platforms.at(-1), {
    x: 160,
    y: 200,
    w: 104,
    h: 32,
    oneWay: false,
    theme: 0,
    kind: 'brick',
    trap: null,
  });
  assert.deepEqual(errors, []);
  await close();
});

test('a room hosted in Chromium is joined from Firefox by link and plays', async () => {
  const chromium = await launchBrowser();
  const hostPage = await openGamePage(chromium, '/?ice=none');
  const code = await host(hostPage);
  const guest = await openFirefoxGame(session.firefox, `/?join=${code}&ice=none`, { width: 1000, height: 600 });
  await untilOn([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await guest.page.waitForFunction(() => window.belvane!.dump().netStatus === 'connected', { timeout: 20_000 });
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(async () => (await dump(guest.page)).screen === 'playing', 'the match in Firefox');
  await untilOn([hostPage], async (p) => (await chromiumDump(p)).screen === 'playing', 20_000, 'the host plays');

  // The guest's held key walks its archer in the host's world, once past its spawn delay.
  await frames(guest.page, 40);
  const before = (await chromiumDump(hostPage)).players.find((p) => p.slot === 1);
  assert.ok(before, "the guest's archer on the host");
  const key = before.x < 480 ? 'KeyD' : 'KeyA';
  await guest.page.keyboard.down(key);
  await untilOn(
    [hostPage],
    async (p) => {
      const now = (await chromiumDump(p)).players.find((a) => a.slot === 1);
      return now !== undefined && Math.abs(now.x - before.x) > 40;
    },
    10_000,
    "the Firefox guest's archer to walk on the host",
  );
  await guest.page.keyboard.up(key);
  const path = (await hud(hostPage)).netDirect ? 'direct' : 'relay';
  console.log(`Chromium host and Firefox guest connected ${path === 'direct' ? 'directly' : 'through the relay'}`);
  assert.deepEqual(guest.errors, []);
  assert.deepEqual(hostPage.problems, []);
  await guest.close();
  await chromium.close();
});
