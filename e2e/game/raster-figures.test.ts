// Raster figures: what one captured frame costs the browser to draw, apart from everything else
// a frame does. The frame's display list is replayed into an offscreen canvas 25 times, each
// replay forced through by reading a pixel back, with the executor's shortcuts on, without
// layers, and with every filter on the context as before filtered copies; the fastest and the
// median replay are reported. The fastest is the steady figure on a machine that is busy with
// other work. Written to build/figures/raster.json. BELVANE_FIGURE_SIZES as for frame-figures.
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame } from '../harness';
import { pageBundle } from '../page-bundle';
import { applyMaxScale, figureMaxScale, figureWindows } from './figure-windows';
import { busyPads, play, waitForGame, watch } from './game-page';
import type { ReplayLab } from './replay-lab';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};
const windows = figureWindows();

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/raster.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

type Variant = 'shortcuts' | 'noLayers' | 'contextFilters';

function replayTimes(page: Page): Promise<Record<Variant, { minMs: number; medianMs: number }>> {
  return page.evaluate(() => {
    const lab = window as unknown as ReplayLab;
    const { list, strings, pictures, canvas } = lab.capture();
    const time = (copies: boolean, layers: boolean): { minMs: number; medianMs: number } => {
      const times: number[] = [];
      for (let k = 0; k < 25; k++) {
        const started = performance.now();
        lab.draw(canvas, list, strings, pictures, copies, layers);
        times.push(performance.now() - started);
      }
      times.sort((a, b) => a - b);
      const round = (ms: number): number => Math.round(ms * 100) / 100;
      return { minMs: round(times[0] ?? 0), medianMs: round(times[12] ?? 0) };
    };
    return { shortcuts: time(true, true), noLayers: time(true, false), contextFilters: time(false, false) };
  });
}

for (const size of windows) {
  test(`raster cost of one frame at ${size.label.slice(1)}`, async () => {
    const { page, context } = await openGame(session.browser, size);
    await page.addInitScript(busyPads);
    await page.reload();
    await waitForGame(page);
    figures[`canvas${size.label}`] = { ...(await applyMaxScale(page)), maxArenaScale: figureMaxScale() };
    await page.addScriptTag({ content: await pageBundle('e2e/game/replay-lab.ts') });
    const scenes: Array<[string, string[] | 'all', string]> = [
      ['ascentWave', [], 'ascent'],
      ['duel4Dark', ['dark'], 'duel-local'],
      ['allMutators', 'all', 'duel-local'],
    ];
    for (const [name, rules, mode] of scenes) {
      await page.evaluate((on) => {
        const shell = window.belvane!.test.shell() as unknown as {
          toMenu(): void;
          setRulesAll(on: boolean): void;
          setRule(id: string, on: boolean): void;
        };
        shell.toMenu();
        shell.setRulesAll(on === 'all');
        if (on !== 'all') for (const id of on) shell.setRule(id, true);
      }, rules);
      await play(page, mode);
      await watch(page, 90);
      figures[`${name}${size.label}`] = await replayTimes(page);
    }
    await context.close();
  });
}
