// The "Colour vision" setting in the real page: chosen in Options, it recolours and renames the
// archers everywhere the page shows them (the sprite tints drawn this frame, the HUD's hearts and
// kill counts with their shape marks, the lobby's seats) and is there again after a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame } from '../harness';
import { busyPads, frames, play, waitForGame, waitForScreen } from './game-page';

const session = hostAndBrowser();

// Slot 1 in the standard palette and in "Red–green".
const GreenTint = 'hue-rotate(-71deg) saturate(1.28)';
const OrangeTint = 'hue-rotate(174deg) saturate(2.6) brightness(0.8)';

type Core = { displayStrings(): string };
const frameStrings = (page: Page): Promise<string[]> =>
  page.evaluate(() =>
    ((window.belvane!.test.shell() as unknown as { core: Core }).core.displayStrings() as string).split('\x1f'),
  );

async function openOptions(page: Page): Promise<void> {
  await page.evaluate(() => window.belvane!.test.shell().setScreen('options'));
  await page.locator('[role="dialog"][aria-label="Options"] [data-setting="colourVision"]').waitFor();
}

test('the colour-vision choice recolours the archers, the HUD and the lobby, and stays', async () => {
  const { page, context, errors } = await openGame(session.browser);
  // Four pads at rest make a four-archer duel that stands still.
  await page.addInitScript(() => {
    (window as { padsAtRest?: boolean }).padsAtRest = true;
  });
  await page.addInitScript(busyPads);
  await page.reload();
  await waitForGame(page);

  await play(page, 'duel-local');
  await frames(page, 4);
  let strings = await frameStrings(page);
  assert.ok(strings.includes(GreenTint), 'the standard tint before the change');
  await page.evaluate(() => window.belvane!.test.shell().toMenu());
  await waitForScreen(page, 'menu');

  // The choice, made as a player makes it: a click in Options.
  await openOptions(page);
  const options = page.locator('[role="dialog"][aria-label="Options"]');
  await options.locator('[data-setting="colourVision"]').click();
  assert.equal(await options.locator('[data-setting="colourVision"]').textContent(), 'Colour vision: Red–green');
  assert.equal(await options.locator('[data-setting="shapeMarks"]').textContent(), 'Shape marks: On');
  assert.deepEqual(await options.locator('.palette-slot').allTextContents(), ['Blue', 'Orange', 'Yellow', 'White']);

  await page.evaluate(() => window.belvane!.test.shell().setScreen('menu'));
  await play(page, 'duel-local');
  await frames(page, 4);
  strings = await frameStrings(page);
  assert.ok(strings.includes(OrangeTint), 'slot 1 drawn in its new tint');
  assert.ok(!strings.includes(GreenTint), 'and no archer in the old one');

  // HUD: slot 1's hearts and kill count in orange, each with its triangle.
  const hearts = page.locator('.hearts[data-slot="1"]');
  await hearts.waitFor();
  assert.equal(await hearts.getAttribute('aria-label'), 'Orange: 2 of 2');
  assert.equal(await hearts.evaluate((e) => getComputedStyle(e).getPropertyValue('--heart').trim()), '#ff8a5c');
  assert.equal(await hearts.locator('.shape-mark').getAttribute('data-shape'), 'triangle');
  const count = page.locator('.kill-count[data-slot="1"]');
  assert.equal(await count.evaluate((e) => getComputedStyle(e).color), 'rgb(229, 68, 0)');
  assert.equal(await count.locator('.shape-mark').getAttribute('data-shape'), 'triangle');
  assert.deepEqual(
    await page
      .locator('.hud-bottom .shape-mark')
      .evaluateAll((marks) => marks.map((m) => m.getAttribute('data-shape'))),
    ['circle', 'triangle', 'square', 'diamond'],
  );

  // The lobby's seats.
  await page.evaluate(() => window.belvane!.test.shell().toMenu());
  await waitForScreen(page, 'menu');
  await page.evaluate(() => window.belvane!.test.hostOnline());
  const seat = page.locator('.seat[data-slot="3"] .seat-name');
  await seat.waitFor();
  assert.equal(await seat.textContent(), 'White');
  assert.equal(await seat.locator('.shape-mark').getAttribute('data-shape'), 'diamond');
  const seatColour = (e: Element): string => getComputedStyle(e).getPropertyValue('--c').trim();
  assert.equal(await page.locator('.seat[data-slot="1"]').evaluate(seatColour), '#e54400');
  await page.evaluate(() => window.belvane!.test.shell().toMenu());

  // Kept with the settings: a reload shows the same palette.
  await page.reload();
  await waitForGame(page);
  await openOptions(page);
  assert.equal(await options.locator('[data-setting="colourVision"]').textContent(), 'Colour vision: Red–green');
  assert.deepEqual(errors, []);
  await context.close();
});
