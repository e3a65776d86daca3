// The whole arena within reach, at the four sizes players use: no control of the panel lies over
// any part of the arena, and the blank arena's P1, P2 and both floor ends (the corners the
// panels used to cover) are selected by a click held over frames and by one inside a frame. On
// the phones a handle is taken from just outside its piece; at a low frame rate a quick drag
// still draws from its press to its release.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import {
  arenaRect,
  click,
  designerState,
  frames,
  gestureInOneFrame,
  openDesigner,
  pagePoint,
  tapInOneFrame,
  waitForGame,
} from './designer-page';

const session = hostAndBrowser();

const sizes = [
  [1280, 720],
  [1920, 1080],
  [844, 390],
  [390, 844],
] as const;

// In the blank arena: P1 (80, 460) and P2 (860, 460) are 22 × 36 boxes; the floor pieces are
// (0, 522, 160, 18) and (800, 522, 160, 18). Nothing lies at (480, 100).
const targets: Array<{ name: string; at: [number, number]; selected: { t: string; i: number } }> = [
  { name: 'P1', at: [91, 478], selected: { t: 'spawn', i: 0 } },
  { name: 'P2', at: [871, 478], selected: { t: 'spawn', i: 1 } },
  { name: 'the left floor end', at: [4, 534], selected: { t: 'plat', i: 0 } },
  { name: 'the right floor end', at: [955, 534], selected: { t: 'plat', i: 1 } },
];
const nothing: [number, number] = [480, 100];

async function openAt(width: number, height: number): Promise<Page> {
  const context = await session.browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await openDesigner(page);
  await page.locator('.designer .tool', { hasText: 'Select' }).click();
  return page;
}

/** Points over the arena where something other than the canvas takes the pointer. */
async function coveredPoints(page: Page): Promise<string[]> {
  const arena = await arenaRect(page);
  return page.evaluate((a) => {
    const covered: string[] = [];
    for (let i = 0; i <= 16; i++) {
      for (let j = 0; j <= 9; j++) {
        // From just inside one edge to just inside the other.
        const x = a.x + 0.5 + ((a.w - 1) * i) / 16;
        const y = a.y + 0.5 + ((a.h - 1) * j) / 9;
        const top = document.elementFromPoint(x, y);
        if (top?.id !== 'game') covered.push(`${Math.round(x)},${Math.round(y)} ${top?.className ?? 'nothing'}`);
      }
    }
    return covered;
  }, arena);
}

describe('the whole arena within reach', () => {
  // One page takes every size in turn, as a window is resized or a phone turned.
  let resized: Page | null = null;
  after(() => resized?.context().close());
  for (const [width, height] of sizes) {
    test(`${width}×${height}: nothing covers the arena; its corners are selected by held and quick clicks`, async () => {
      resized ??= await openAt(width, height);
      const page = resized;
      await page.setViewportSize({ width, height });
      await frames(page, 2);
      const arena = await arenaRect(page);
      assert.ok(arena.x >= 0 && arena.y >= 0, `the arena starts on screen (${JSON.stringify(arena)})`);
      assert.ok(arena.x + arena.w <= width + 0.5 && arena.y + arena.h <= height + 0.5, 'and ends on it');
      assert.deepEqual(await coveredPoints(page), [], 'every point of the arena reaches the canvas');

      for (const { name, at, selected } of targets) {
        await click(page, nothing);
        assert.equal((await designerState(page)).selected, null);
        await click(page, at);
        assert.deepEqual((await designerState(page)).selected, selected, `${name}, held over frames`);
        await click(page, nothing);
        await tapInOneFrame(page, at);
        assert.deepEqual((await designerState(page)).selected, selected, `${name}, inside one frame`);
      }
      const state = await designerState(page);
      assert.equal(state.dirty, false, 'clicks changed nothing');
    });
  }

  for (const [width, height] of [
    [844, 390],
    [390, 844],
  ] as const) {
    test(`${width}×${height}: a finger takes a handle from just outside its piece`, async () => {
      const page = await openAt(width, height);
      await click(page, [80, 530]); // the left floor piece, 160 wide
      const arena = await arenaRect(page);
      const unit = arena.w / 960;
      // Ten CSS pixels right of its right end, on the e handle's row.
      const end = await pagePoint(page, 160, 531);
      await page.mouse.move(end.x + 10, end.y);
      await page.mouse.down();
      await frames(page, 2);
      const to = await pagePoint(page, 240, 531);
      await page.mouse.move(to.x + 10, to.y, { steps: 3 });
      await frames(page, 2);
      await page.mouse.up();
      await frames(page, 2);
      const platforms = JSON.parse(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard()))
        .platforms as Array<{ x: number; w: number }>;
      assert.equal(platforms[0]?.x, 0);
      assert.equal(platforms[0]?.w, 240, `resized by the e handle (${unit.toFixed(3)} px per unit)`);
      await page.context().close();
    });
  }
});

describe('every press counts at a low frame rate', () => {
  test('a quick drag at about 20 frames per second draws from its press to its release', async () => {
    const page = await openAt(1280, 720);
    await page.locator('.designer .tool', { hasText: 'Brick' }).click();
    // Each frame spends 45 ms on the page's thread: the loop runs at about 20 frames a second.
    await page.evaluate(() => {
      const w = window as unknown as { slow?: boolean };
      w.slow = true;
      const burn = (): void => {
        if (!w.slow) return;
        const end = performance.now() + 45;
        while (performance.now() < end);
        requestAnimationFrame(burn);
      };
      requestAnimationFrame(burn);
    });
    // A try that the page saw across frames drew its brick: take it back before the next.
    const undo = () => page.evaluate(() => window.belvane!.test.shell().designer.run('undo'));
    await gestureInOneFrame(page, [200, 120], [328, 184], undo);
    await frames(page, 3);
    await page.evaluate(() => void ((window as unknown as { slow?: boolean }).slow = false));
    const state = await designerState(page);
    assert.equal(state.stats.plats, 4, 'the brick was drawn');
    const platforms = JSON.parse(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard()))
      .platforms as Array<{ x: number; y: number; w: number; h: number }>;
    assert.deepEqual(platforms[3] && [platforms[3].x, platforms[3].y, platforms[3].w, platforms[3].h], [200, 120, 128, 64]);
    await page.context().close();
  });
});
