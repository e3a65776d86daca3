// Options → Controls against the real game: a key bound there with the keyboard drives the
// archer and stays bound after a reload, and on a phone the touch stick aims the shot.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { CDPSession, Page } from 'playwright-core';

import { hostAndBrowser, openGame, origin } from '../harness';
import { dump, frames, play, setKeys, settle, waitForGame, watch } from './game-page';

const session = hostAndBrowser();

/** The highest climb over the frames watched, in units: a jump climbs, a fall never does. */
function climb(heights: number[]): number {
  return Math.max(...heights.map((y, i) => y - Math.min(...heights.slice(i))));
}

/** Holds a physical key over `count` frames and returns the archer's heights meanwhile. */
async function holdKey(page: Page, code: string, count: number): Promise<number[]> {
  const start = (await dump(page)).players[0]!.y;
  await page.keyboard.down(code);
  const heights = (await watch(page, count)).map((d) => d.players[0]!.y);
  await page.keyboard.up(code);
  return [start, ...heights];
}

test('jump rebound with the keyboard: the new key jumps, Space no longer does, and it is kept', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);
  await page.locator('[data-id="options"]').click();
  const options = page.locator('[role="dialog"][aria-label="Options"]');
  await options.waitFor();
  // From the first mutator, up wraps to the last entry, "Controls".
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  const controls = page.locator('[role="dialog"][aria-label="Controls"]');
  await controls.waitFor();
  // Down from the tabs to the fifth action row, jump, and its first cell.
  for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowDown');
  const jumpRow = controls.locator('.binding-row.focused');
  assert.equal(await jumpRow.locator('.binding-label').textContent(), 'Jump');
  assert.equal(await jumpRow.locator('.key-cell.focused').textContent(), 'Space');
  await page.keyboard.press('Enter');
  assert.match((await controls.locator('.controls-status').textContent()) ?? '', /^Press a key for Jump\./);
  await page.keyboard.press('KeyZ');
  assert.equal(await jumpRow.locator('.key-cell').first().textContent(), 'Z');
  await page.keyboard.press('Escape'); // back to the options
  await options.waitFor();
  await page.keyboard.press('Escape'); // and to the menu
  await controls.waitFor({ state: 'detached' });

  await play(page, 'duel-local');
  await settle(page);
  const withSpace = await holdKey(page, 'Space', 10);
  assert.ok(climb(withSpace) < 1, `Space no longer jumps: ${withSpace.join(' ')}`);
  await settle(page);
  const withZ = await holdKey(page, 'KeyZ', 10);
  assert.ok(climb(withZ) >= 10, `Z jumps: ${withZ.join(' ')}`);

  await page.reload();
  await waitForGame(page);
  const kept = await page.evaluate(() => window.belvane!.test.shell().info().controls?.keys[0].jump);
  assert.deepEqual(kept, ['KeyZ']);
  assert.deepEqual(errors, []);
  await context.close();
});

/** One finger on the touch screen, through the browser's touch input (multi-touch capable). */
async function touches(
  cdp: CDPSession,
  type: 'touchStart' | 'touchMove' | 'touchEnd', points: Array<{ x: number; y: number; id: number }>): Promise<void> {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

test('on a phone the touch stick pushed up aims, and the arrow leaves upward', async () => {
  const context = await session.browser.newContext({
    viewport: { width: 390, height: 844 },
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await waitForGame(page);
  // A touch screen: the stick aims unless the player turned it off.
  assert.equal(await page.evaluate(() => window.belvane!.test.shell().info().stickAims), true);
  await play(page, 'duel-local');
  await settle(page);
  const stick = await page.locator('[data-touch="stick"]').boundingBox();
  const shoot = await page.locator('[data-touch="shoot"]').boundingBox();
  assert.ok(stick && shoot);
  const cdp = await context.newCDPSession(page);
  const centre = { x: stick.x + stick.width / 2, y: stick.y + stick.height / 2, id: 1 };
  const top = { ...centre, y: stick.y + 2 };
  const fire = { x: shoot.x + shoot.width / 2, y: shoot.y + shoot.height / 2, id: 2 };
  try {
    // The thumb goes down on the stick and pushes it up; the other thumb holds Shoot.
    await touches(cdp, 'touchStart', [centre]);
    await frames(page, 2);
    await touches(cdp, 'touchMove', [top]);
    await frames(page, 3);
    await touches(cdp, 'touchStart', [top, fire]);
    const seen = await watch(page, 8);
    const shot = seen.find((d) => d.arrowsInFlight.length > 0);
    assert.ok(shot, 'an arrow flies');
    assert.equal(shot.players[0]!.aimDir, 12, 'aimed straight up');
    const arrow = shot.arrowsInFlight[0]!;
    assert.ok(arrow.vy < 0 && Math.abs(arrow.vx) < Math.abs(arrow.vy), `the arrow leaves upward: ${JSON.stringify(arrow)}`);
  } finally {
    await touches(cdp, 'touchEnd', []);
    await setKeys(page, []);
  }
  await context.close();
});
