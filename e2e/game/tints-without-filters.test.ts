// Archers keep their colours where the canvas has no `filter` (older WebKit): the real page in
// Chromium, once as it is and once with the context's filter hidden by an init script, so that
// the filtered sheets are made from the pixels. Every sheet the core may draw tinted or flashing
// is compared between the two, in premultiplied levels (what shows on screen). Writes the largest
// difference to build/figures/tints.json and both ways side by side to build/figures/tints.png.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';

const session = hostAndBrowser();

/** Levels (of 255) that a pixel-made copy may differ from the filter-made one. */
const tolerance = 3;

interface Copy {
  picture: number;
  filter: string;
  png: string | null;
}

type Hook = { belvane?: { test: { filteredCopies(): Copy[]; loaded(): Promise<void> } } };

async function open(hideFilter: boolean): Promise<Page> {
  const context = await session.browser.newContext({ viewport: { width: 1000, height: 600 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  if (hideFilter) {
    await page.addInitScript(() => {
      delete (CanvasRenderingContext2D.prototype as { filter?: string }).filter;
    });
  }
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => (window as unknown as Hook).belvane !== undefined, undefined, { timeout: 30_000 });
  // The sheets load once the menu has shown.
  await page.evaluate(() => (window as unknown as Hook).belvane!.test.loaded());
  assert.deepEqual(problems, []);
  return page;
}

const copiesOf = (page: Page): Promise<Copy[]> =>
  page.evaluate(() => (window as unknown as Hook).belvane!.test.filteredCopies());

test('sheets tinted from their pixels match the canvas filter within a few levels', async () => {
  const withFilter = await open(false);
  const withoutFilter = await open(true);
  const hidden = await withoutFilter.evaluate(() => 'filter' in document.createElement('canvas').getContext('2d')!);
  assert.equal(hidden, false, 'the filter is hidden');
  const made = await copiesOf(withFilter);
  const fromPixels = await copiesOf(withoutFilter);
  assert.equal(made.length, fromPixels.length);
  assert.ok(made.length >= 20, `${made.length} filtered sheets`);

  // In the page: both copies decoded, and each against the unfiltered sheet too, so that a way
  // that left the sheet as it was could not pass.
  const results = await withoutFilter.evaluate(async (pairs) => {
    const pixels = async (url: string): Promise<ImageData> => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const ctx = canvas.getContext('2d')!;
      ctx.drawImage(image, 0, 0);
      return ctx.getImageData(0, 0, canvas.width, canvas.height);
    };
    const names = ['p1-idle', 'p1-run', 'p1-jump', 'p1-shoot', 'slime', 'bat', 'skeleton', 'imp', 'golem'];
    const largest = (a: ImageData, b: ImageData): number => {
      let most = 0;
      for (let p = 0; p < a.data.length; p += 4) {
        const alphaA = a.data[p + 3]! / 255;
        const alphaB = b.data[p + 3]! / 255;
        for (let c = 0; c < 3; c++) most = Math.max(most, Math.abs(a.data[p + c]! * alphaA - b.data[p + c]! * alphaB));
        most = Math.max(most, Math.abs(a.data[p + 3]! - b.data[p + 3]!));
      }
      return Math.round(most);
    };
    const out: { filter: string; sheet: string; difference: number; fromSheet: number }[] = [];
    const board = document.createElement('canvas');
    const cell = 128;
    board.width = cell * 8;
    board.height = cell * Math.ceil(pairs.length / 4);
    const draw = board.getContext('2d')!;
    draw.fillStyle = '#20242c';
    draw.fillRect(0, 0, board.width, board.height);
    for (const [i, { made, pixel, picture, filter }] of pairs.entries()) {
      const a = await pixels(made);
      const b = await pixels(pixel);
      const sheetUrl = `/sprites/${names[picture] ?? ''}.png`;
      const sheet = await pixels(sheetUrl);
      out.push({ filter, sheet: names[picture] ?? '', difference: largest(a, b), fromSheet: largest(a, sheet) });
      const x = (i % 4) * 2 * cell;
      const y = Math.floor(i / 4) * cell;
      const [ia, ib] = await Promise.all([createImageBitmap(a), createImageBitmap(b)]);
      draw.drawImage(ia, 0, 0, a.width / 2, a.height / 2, x, y, cell, cell);
      draw.drawImage(ib, 0, 0, b.width / 2, b.height / 2, x + cell, y, cell, cell);
    }
    return { out, board: board.toDataURL() };
  }, made.map((copy, i) => ({ ...copy, made: copy.png!, pixel: fromPixels[i]!.png! })));

  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/tints.png', Buffer.from(results.board.split(',')[1] ?? '', 'base64'));
  const worst = Math.max(...results.out.map((r) => r.difference));
  const figures = { largestDifference: worst, copies: results.out };
  writeFileSync('build/figures/tints.json', `${JSON.stringify(figures, null, 1)}\n`);
  console.log(`largest per-channel difference, filter-made against pixel-made: ${worst} levels`);
  for (const { filter, sheet, difference, fromSheet } of results.out) {
    assert.ok(fromSheet > 20, `${sheet} ${filter} changes the sheet (${fromSheet})`);
    assert.ok(difference <= tolerance, `${sheet} ${filter}: ${difference} levels apart`);
  }
  await withFilter.context().close();
  await withoutFilter.context().close();
});
