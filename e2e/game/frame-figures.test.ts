// Frame figures of the real page in headless Chromium: milliseconds per animation frame in the
// core's frame call and in the display-list executor, and commands per frame, for a busy
// four-archer duel and an Ascent wave. Reported, never asserted against a time: the numbers
// depend on the machine. Written to build/figures/frames.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame, origin } from '../harness';
import { play, waitForGame, watch } from './game-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};

after(async () => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/frames.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return Math.round((sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0) * 1000) / 1000;
}

async function measure(page: Page, label: string, frameCount: number): Promise<void> {
  await page.evaluate(() => {
    const t = window.belvane!.test.timings();
    t.core.length = 0;
    t.draw.length = 0;
  });
  const seen = await watch(page, frameCount);
  const t = await page.evaluate(() => window.belvane!.test.timings());
  const whole = t.core.map((core, i) => core + (t.draw[i] ?? 0));
  figures[label] = {
    frames: t.core.length,
    frameMedianMs: quantile(whole, 0.5),
    frameP95Ms: quantile(whole, 0.95),
    coreMedianMs: quantile(t.core, 0.5),
    coreP95Ms: quantile(t.core, 0.95),
    drawMedianMs: quantile(t.draw, 0.5),
    drawP95Ms: quantile(t.draw, 0.95),
    commands: t.commands,
    maxArrows: Math.max(...seen.map((d) => d.arrows)),
  };
  assert.ok(t.core.length > 0, 'frames were timed');
}

test('page readiness', async () => {
  const { page, context } = await openGame(session.browser);
  await waitForGame(page);
  figures['readyMsFirstLoad'] = Math.round(await page.evaluate(() => window.belvane!.test.readyAt));
  await page.reload();
  await waitForGame(page);
  figures['readyMsReload'] = Math.round(await page.evaluate(() => window.belvane!.test.readyAt));
  const sizes: Record<string, number> = {};
  const html = await (await fetch(`${origin}/`)).text();
  for (const [, path] of html.matchAll(/(?:href|src)="(\/assets\/[^"]+)"/g)) {
    sizes[path ?? ''] = (await (await fetch(`${origin}${path}`)).arrayBuffer()).byteLength;
  }
  const wasm = await page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .filter((e) => e.name.endsWith('.wasm'))
      .map((e) => [e.name, (e as PerformanceResourceTiming).encodedBodySize] as const),
  );
  for (const [name, size] of wasm) sizes[new URL(name).pathname] = size;
  figures['assetBytes'] = sizes;
  await context.close();
});

test('a busy four-archer duel with darkness', async () => {
  const { page, context } = await openGame(session.browser);
  await page.addInitScript(() => {
    // Four pads, each holding the trigger and weaving left and right.
    const pads = [0, 1, 2, 3].map((index) => ({
      id: `Pad ${index} (STANDARD GAMEPAD)`,
      index,
      connected: true,
      mapping: 'standard',
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
      timestamp: 0,
    }));
    let tick = 0;
    Object.defineProperty(navigator, 'getGamepads', {
      value: () => {
        tick += 1;
        for (const pad of pads) {
          const phase = Math.floor((tick + pad.index * 17) / 45) % 2;
          pad.axes[0] = phase ? 1 : -1;
          pad.axes[2] = Math.cos(tick / 20 + pad.index);
          pad.axes[3] = Math.sin(tick / 20 + pad.index);
          const trigger = pad.buttons[7]!;
          trigger.pressed = tick % 20 < 10;
          trigger.value = trigger.pressed ? 1 : 0;
          const jump = pad.buttons[0]!;
          jump.pressed = (tick + pad.index * 7) % 50 < 3;
          jump.value = jump.pressed ? 1 : 0;
        }
        return pads;
      },
    });
  });
  await page.reload();
  await waitForGame(page);
  await page.evaluate(() => {
    const shell = window.belvane!.test.shell() as unknown as { setRule(id: string, on: boolean): void };
    shell.setRule('dark', true);
  });
  await play(page, 'duel-local');
  await watch(page, 120);
  const state = await page.evaluate(() => window.belvane!.dump());
  assert.equal(state.players.length, 4);
  await measure(page, 'duel4Dark', 300);
  await page.screenshot({ path: 'build/screenshots/duel4-dark.png' });
  await context.close();
});

test('an Ascent wave', async () => {
  const { page, context } = await openGame(session.browser);
  await waitForGame(page);
  await play(page, 'ascent');
  await watch(page, 180);
  await measure(page, 'ascentWave', 300);
  await context.close();
});
