// The loading screen lifts once the core and the menu's backdrop are in; the sprite sheets and
// the arena backgrounds keep loading behind the menu. Here they are held back by the test: the
// menu works meanwhile, and a match picked before they arrive waits under the loading screen,
// then starts with every picture in place and draws its own arena's background.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Route } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import { dump } from './game-page';

const session = hostAndBrowser();

// Display-list indices: sixteen sheets, then crypt, ember, moss, crystal, storm, night, title.
const Title = 22;
const Crypt = 16;
const ArenaBackgrounds = [16, 17, 18, 19, 20, 21];

interface Watch {
  /** Which pictures had loaded on the first animation frame that found a match running. */
  picturesAtStart?: boolean[];
  /** Display-list indices of the pictures drawn since recording began. */
  drawn?: Set<number>;
}

/** In the page before its scripts: notes the pictures at a match's first frame and records draws. */
function watchStartAndDraws(): void {
  const w = window as unknown as Watch & {
    belvane?: { dump(): { screen: string }; test: { sprites(): boolean[]; shell(): unknown } };
  };
  const look = (): void => {
    if (w.belvane && !w.picturesAtStart && w.belvane.dump().screen === 'playing') {
      w.picturesAtStart = w.belvane.test.sprites();
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
    if (w.drawn && w.belvane) {
      const bank = (w.belvane.test.shell() as { sprites: { pictures: unknown[] } }).sprites;
      const index = bank.pictures.indexOf(args[0]);
      if (index >= 0) w.drawn.add(index);
    }
    return (drawImage as (...all: unknown[]) => void).apply(this, args);
  } as typeof drawImage;
}

test('the menu works before the arena pictures arrive, and a match picked then waits for them', async () => {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(watchStartAndDraws);

  // Every sheet and every arena background waits until the test lets it through.
  const held: Route[] = [];
  let holding = true;
  const later = (url: URL): boolean =>
    url.pathname.startsWith('/sprites/') || (url.pathname.startsWith('/maps/') && url.pathname !== '/maps/title.webp');
  await context.route(later, (route) => {
    if (holding) held.push(route);
    else void route.continue();
  });

  await page.goto(`${origin}/`);
  await page.waitForSelector('#loading.done', { timeout: 30_000 });
  const loaded = await page.evaluate(() => window.belvane!.test.sprites());
  assert.deepEqual(
    loaded.flatMap((on, index) => (on ? [index] : [])),
    [Title],
    'only the backdrop is in',
  );

  // The menu answers: the climb's picker opens and takes floor 3 (Rime Crypt).
  await page.locator('[data-id="ascent"]').click();
  const picker = page.locator('[role="dialog"][aria-label="Arena"]:not(.leaving)');
  await picker.locator('[data-id="floor-3"]').click();
  assert.equal((await dump(page)).screen, 'menu', 'no match without its pictures');
  await page.waitForSelector('#loading:not(.done)');
  // The bar counts the pictures: only the backdrop so far.
  await page.waitForFunction(() => document.getElementById('loading-count')?.textContent === '1 / 23');

  await page.evaluate(() => {
    (window as unknown as Watch).drawn = new Set();
  });
  holding = false;
  for (const route of held.splice(0)) await route.continue();

  await page.waitForSelector('#loading.done');
  await page.waitForFunction(() => window.belvane!.dump().screen === 'playing');
  await page.waitForFunction(() => (window as unknown as Watch).picturesAtStart !== undefined);
  const atStart = await page.evaluate(() => (window as unknown as Watch).picturesAtStart);
  assert.deepEqual(atStart, new Array(23).fill(true), 'every picture in on the first frame');
  // A few frames of the match: its arena's background, and no other.
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))),
  );
  const drawn = await page.evaluate(() => [...((window as unknown as Watch).drawn ?? [])]);
  assert.deepEqual(
    ArenaBackgrounds.filter((index) => drawn.includes(index)),
    [Crypt],
  );
  assert.deepEqual(errors, []);
  await context.close();
});
