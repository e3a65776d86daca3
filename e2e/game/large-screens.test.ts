// Large screens in the real page: past the canvas's pixel budget its backing store keeps the
// window's shape at fewer pixels, the arena at its own 960 x 540, and the page stretches it
// without smoothing, while the letterbox bars, the picture and the pointer stay where the
// window's own pixels would put them. Each window's expectations are worked out here from its
// size, not read from the core.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame } from '../harness';
import { frames, waitForGame } from './game-page';

const session = hostAndBrowser();

interface Window {
  width: number;
  height: number;
  deviceScaleFactor: number;
  /** The backing store: the arena at one canvas pixel per unit, in the window's shape. */
  backing: [number, number];
  /** The first canvas row (or column) of the bar after the arena; 0 where there is none. */
  bar: { rows: number } | { columns: number };
}

const windows: Window[] = [
  { width: 1440, height: 900, deviceScaleFactor: 2, backing: [960, 600], bar: { rows: 570 } },
  { width: 1920, height: 1080, deviceScaleFactor: 2, backing: [960, 540], bar: { rows: 0 } },
  { width: 3440, height: 1440, deviceScaleFactor: 1, backing: [1290, 540], bar: { columns: 1125 } },
];

/** The page colour's share of a line of canvas pixels: row `at` (or column, when `column`). */
function pageColourShare(page: Page, at: number, column: boolean): Promise<number> {
  return page.evaluate(
    ([index, vertical]) => {
      const canvas = document.getElementById('game') as HTMLCanvasElement;
      const ctx = canvas.getContext('2d')!;
      const { data } = vertical ? ctx.getImageData(index, 0, 1, canvas.height) : ctx.getImageData(0, index, canvas.width, 1);
      let page = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === 8 && data[i + 1] === 9 && data[i + 2] === 12) page += 1;
      }
      return page / (data.length / 4);
    },
    [at, column] as const,
  );
}

test('large windows draw the arena at its own size, stretched crisply into the same letterbox', async () => {
  for (const w of windows) {
    const label = `${w.width}x${w.height}@${w.deviceScaleFactor}`;
    const { page, context } = await openGame(session.browser, w);
    await waitForGame(page);
    await frames(page, 3);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('game') as HTMLCanvasElement;
      const box = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssW: box.width, cssH: box.height, rendering: getComputedStyle(c).imageRendering };
    });
    assert.deepEqual([canvas.width, canvas.height], w.backing, `${label}: backing store`);
    assert.deepEqual([canvas.cssW, canvas.cssH], [w.width, w.height], `${label}: the canvas fills the window`);
    assert.equal(canvas.rendering, 'pixelated', `${label}: stretched without smoothing`);
    // The arena is drawn up to its last line, and the bar after it holds the page colour.
    const column = 'columns' in w.bar;
    const bar = 'columns' in w.bar ? w.bar.columns : w.bar.rows;
    if (bar > 0) {
      assert.equal(await pageColourShare(page, bar, column), 1, `${label}: the bar's first line`);
      assert.ok((await pageColourShare(page, bar - 1, column)) < 0.5, `${label}: the arena's last line is drawn`);
    }
    await context.close();
  }
});

/** The arena's box on the page, worked out from the stage the designer panel leaves free. */
async function arenaFromStage(page: Page): Promise<{ x: number; y: number; w: number; h: number }> {
  const stage = (await page.locator('.designer-stage').boundingBox())!;
  const scale = Math.min(stage.width / 960, stage.height / 540);
  return {
    x: stage.x + (stage.width - 960 * scale) / 2,
    y: stage.y + (stage.height - 540 * scale) / 2,
    w: 960 * scale,
    h: 540 * scale,
  };
}

/** The canvas pixel under a page point (the canvas is stretched over the whole window). */
function canvasPixelAt(page: Page, x: number, y: number): Promise<number[]> {
  return page.evaluate(
    ([px, py]) => {
      const canvas = document.getElementById('game') as HTMLCanvasElement;
      const box = canvas.getBoundingClientRect();
      const cx = Math.floor(((px - box.left) * canvas.width) / box.width);
      const cy = Math.floor(((py - box.top) * canvas.height) / box.height);
      return [...canvas.getContext('2d')!.getImageData(cx, cy, 1, 1).data];
    },
    [x, y] as const,
  );
}

/** The designer's platforms, from the arena text it copies. */
async function platforms(page: Page): Promise<Array<{ x: number; y: number; w: number; h: number }>> {
  const text = await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard());
  const arena = JSON.parse(text) as { platforms: Array<{ x: number; y: number; w: number; h: number }> };
  return arena.platforms.map(({ x, y, w, h }) => ({ x, y, w, h }));
}

test('at 1440x900 and device ratio 2 a designer drag lands on the tiles under the mouse and shows there', async () => {
  const { page, context } = await openGame(session.browser, { width: 1440, height: 900, deviceScaleFactor: 2 });
  await waitForGame(page);
  await page.evaluate(async () => {
    await window.belvane!.test.loaded();
    const shell = window.belvane!.test.shell();
    shell.openEditor();
    shell.designer.run('newBlank');
    shell.designer.setTool('brick');
  });
  await page.waitForSelector('.designer-stage');
  await frames(page, 4);
  const arena = await arenaFromStage(page);
  const at = (x: number, y: number) => ({ x: arena.x + (x * arena.w) / 960, y: arena.y + (y * arena.h) / 540 });
  // A brick from (200, 200) to (264, 232): two points of its body and one 20 units below it.
  const middle = at(232, 212);
  const inside = at(212, 224);
  const below = at(232, 252);
  const platformsBefore = (await platforms(page)).length;
  const before = await canvasPixelAt(page, middle.x, middle.y);
  const belowBefore = await canvasPixelAt(page, below.x, below.y);

  const from = at(200.5, 200.5);
  const to = at(264.5, 232.5);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await frames(page, 2);
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await frames(page, 2);
  await page.mouse.up();
  await frames(page, 3);

  const drawn = await platforms(page);
  assert.equal(drawn.length, platformsBefore + 1, 'one brick was drawn');
  assert.deepEqual(drawn.at(-1), { x: 200, y: 200, w: 64, h: 32 }, 'the brick covers the tiles between press and release');
  const after = await canvasPixelAt(page, middle.x, middle.y);
  const change = Math.max(...after.slice(0, 3).map((v, i) => Math.abs(v - (before[i] ?? 0))));
  assert.ok(change > 20, `the brick shows under the mouse (${before} became ${after})`);
  assert.deepEqual(await canvasPixelAt(page, inside.x, inside.y), after, 'in one colour across its body');
  // Below it the picture stays, within the small drift of the designer's own shading.
  const belowAfter = await canvasPixelAt(page, below.x, below.y);
  const belowChange = Math.max(...belowAfter.slice(0, 3).map((v, i) => Math.abs(v - (belowBefore[i] ?? 0))));
  assert.ok(belowChange <= 4, `and not below it (${belowBefore} became ${belowAfter})`);
  await context.close();
});
