// Figures and pictures of the designer in headless Chromium: the core's designer frame time
// (the editor's tick and the designer view into the display list) and the executor's time on a
// busy arena, the size of that arena's text, the length of the share links of the blank arena,
// Crystal Vault and that busy arena, and screenshots of the designer at two desktop
// sizes and on a phone held either way, empty and busy. Figures are reported, never asserted
// against a time.
// Written to build/figures/designer.json and build/figures/designer-*.png.
//
// BELVANE_FIGURE_SECONDS sets the seconds measured (default 1; 5 or more for figures to quote).
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import { busyArenaText, click, frames, openDesigner, pagePoint, waitForGame } from './designer-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};
const seconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 1);

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/designer.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return Math.round((sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0) * 1000) / 1000;
}

async function pasteBusy(page: Page): Promise<void> {
  const ok = await page.evaluate((text) => window.belvane!.test.shell().designer.fromClipboard(text), busyArenaText());
  assert.equal(ok, true);
}

async function openAt(width: number, height: number): Promise<Page> {
  const context = await session.browser.newContext({ viewport: { width, height }, hasTouch: width < 640 });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await openDesigner(page);
  return page;
}

/** The length of the share link the panel makes for the arena open now. */
async function shareLinkChars(page: Page): Promise<number> {
  await page.locator('.inspect button', { hasText: 'Share' }).click();
  const link = await page.locator('.designer-share .share-link').inputValue();
  await page.keyboard.press('Escape');
  await page.locator('.designer-share').waitFor({ state: 'detached' });
  return link.length;
}

test('designer frame time on a busy arena and the size of its text', async () => {
  const page = await openAt(1280, 720);
  const linkChars: Record<string, number> = { blank: await shareLinkChars(page) };
  await page.locator('.arenas .arena-row', { hasText: 'Crystal Vault' }).click();
  linkChars['crystalVault'] = await shareLinkChars(page);
  await pasteBusy(page);
  linkChars['busy'] = await shareLinkChars(page);
  figures['shareLinkChars'] = linkChars;
  // A selected platform with its handles and a hover, as while editing.
  await page.locator('.designer button', { hasText: 'Select' }).click();
  await click(page, [296, 264]);
  const p = await pagePoint(page, 500, 300);
  await page.mouse.move(p.x, p.y);
  await page.evaluate(() => {
    const t = window.belvane!.test.timings();
    t.core.length = 0;
    t.draw.length = 0;
  });
  await frames(page, Math.max(30, Math.round(seconds * 60)));
  const t = await page.evaluate(() => window.belvane!.test.timings());
  const text = await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard());
  const stats = await page.evaluate(() => window.belvane!.test.shell().designer.state().stats);
  figures['busyArena'] = {
    frames: t.core.length,
    coreMedianMs: quantile(t.core, 0.5),
    coreP95Ms: quantile(t.core, 0.95),
    drawMedianMs: quantile(t.draw, 0.5),
    drawP95Ms: quantile(t.draw, 0.95),
    commands: t.commands,
    pieces: stats,
    textBytes: new TextEncoder().encode(text).length,
    compactBytes: JSON.stringify(JSON.parse(text)).length,
  };
  assert.ok(t.core.length > 0, 'frames were timed');
  await page.context().close();
});

test('screenshots: desktops and phones both ways, empty and busy', async () => {
  mkdirSync('build/figures', { recursive: true });
  for (const [width, height] of [
    [1280, 720],
    [1920, 1080],
    [844, 390],
    [390, 844],
  ] as const) {
    const page = await openAt(width, height);
    await frames(page, 3);
    await page.screenshot({ path: `build/figures/designer-${width}x${height}-empty.png` });
    await pasteBusy(page);
    await page.locator('.designer button', { hasText: 'Select' }).click();
    await click(page, [296, 264]); // a platform: the inspector shows its material and traps
    await page.locator('.designer button', { hasText: 'Enemy' }).click();
    await frames(page, 3);
    await page.screenshot({ path: `build/figures/designer-${width}x${height}-busy.png` });
    // The share box over it, and a notice under the arena.
    await page.locator('.inspect button', { hasText: 'Share' }).click();
    await page.locator('.designer-share').waitFor();
    await page.screenshot({ path: `build/figures/designer-${width}x${height}-share.png` });
    await page.keyboard.press('Escape');
    await page.evaluate(() => void window.belvane!.test.shell().designer.save('Busy Bastion'));
    await page.locator('.designer .tool', { hasText: 'Select' }).click();
    await page.reload();
    await waitForGame(page);
    await openDesigner(page);
    await page.locator('[aria-label="Delete Busy Bastion"]').click();
    await page.locator('.designer-notice').waitFor();
    await page.screenshot({ path: `build/figures/designer-${width}x${height}-notice.png` });
    await page.context().close();
  }
});
