// Frame figures of the real page in headless Chromium, as the player gets them: animation
// frames actually shown per second and the spread of the intervals between them, beside the
// milliseconds spent in the core's frame call and in the display-list executor, per scene and
// window size. Reported, never asserted against a time: the numbers depend on the machine.
// Written to build/figures/frames.json.
//
// BELVANE_FIGURE_SECONDS sets the seconds measured per scene (default 1, enough for the test
// run; 5 or more for figures worth quoting), BELVANE_FIGURE_SIZES the windows ("1280x720" by
// default; "1280x720,1440x900@2" for two, the second at device pixel ratio 2) and
// BELVANE_FIGURE_MAX_SCALE a cap on the canvas's resolution (figure-windows.ts),
// BELVANE_READY_ROUNDS the rounds of page loads whose readiness is the median (default 1).
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame, origin } from '../harness';
import { applyMaxScale, figureMaxScale, figureWindows } from './figure-windows';
import { busyPads, play, waitForGame, watch } from './game-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};
const seconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 1);
const windows = figureWindows();

after(async () => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/frames.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return Math.round((sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0) * 100) / 100;
}

/** Animation-frame timestamps over `ms` milliseconds, counted in the page. */
function frameStamps(page: Page, ms: number): Promise<number[]> {
  return page.evaluate(
    (duration) =>
      new Promise<number[]>((done) => {
        const stamps: number[] = [];
        const next = (stamp: number): void => {
          stamps.push(stamp);
          if (stamp - (stamps[0] ?? stamp) < duration) requestAnimationFrame(next);
          else done(stamps);
        };
        requestAnimationFrame(next);
      }),
    ms,
  );
}

async function measure(page: Page, label: string): Promise<void> {
  await page.evaluate(() => {
    const t = window.belvane!.test.timings();
    t.core.length = 0;
    t.draw.length = 0;
  });
  const stamps = await frameStamps(page, seconds * 1000);
  const intervals = stamps.slice(1).map((stamp, i) => stamp - (stamps[i] ?? stamp));
  const span = (stamps.at(-1) ?? 0) - (stamps[0] ?? 0);
  const t = await page.evaluate(() => window.belvane!.test.timings());
  const { arrows, players } = await page.evaluate(() => window.belvane!.dump());
  figures[label] = {
    fps: Math.round((intervals.length / span) * 1000 * 10) / 10,
    intervalMedianMs: quantile(intervals, 0.5),
    intervalP95Ms: quantile(intervals, 0.95),
    intervalMaxMs: quantile(intervals, 1),
    coreMedianMs: quantile(t.core, 0.5),
    coreP95Ms: quantile(t.core, 0.95),
    drawMedianMs: quantile(t.draw, 0.5),
    drawP95Ms: quantile(t.draw, 0.95),
    commands: t.commands,
    archers: players.length,
    arrows,
  };
  assert.ok(intervals.length > 0, 'frames were counted');
}

/** A part of the arena (fractions of its width and height) as a box of the page, CSS pixels. */
function arenaPart(
  page: Page,
  left: number,
  top: number,
  right: number,
  bottom: number,
): Promise<{ x: number; y: number; width: number; height: number }> {
  return page.evaluate(
    ([l, t, r, b]) => {
      const box = document.getElementById('game')!.getBoundingClientRect();
      const scale = Math.min(box.width / 960, box.height / 540);
      const x = box.left + (box.width - 960 * scale) / 2;
      const y = box.top + (box.height - 540 * scale) / 2;
      return { x: x + l * 960 * scale, y: y + t * 540 * scale, width: (r - l) * 960 * scale, height: (b - t) * 540 * scale };
    },
    [left, top, right, bottom] as const,
  );
}

/**
 * The picture a player gets: the whole window, and the arena's middle third (the same part at
 * every size, to compare what a size shows of the art), in build/figures/screens/.
 */
async function screenshots(page: Page, name: string): Promise<void> {
  const path = `build/figures/screens/${name}-scale${figureMaxScale() ?? 'default'}`;
  await page.screenshot({ path: `${path}.png` });
  await page.screenshot({ path: `${path}-middle.png`, clip: await arenaPart(page, 1 / 3, 1 / 3, 2 / 3, 2 / 3) });
}

type Rules = { setRule(id: string, on: boolean): void; setRulesAll(on: boolean): void; toMenu(): void };

/** Back to the menu (pads at rest), the given mutators on ('all' for every one), then the match, if any. */
async function scene(page: Page, rules: string[] | 'all', mode?: string): Promise<void> {
  await page.evaluate((on) => {
    // The menu is measured as a player leaves it: the busy pads would pick a mode from it.
    (window as { padsAtRest?: boolean }).padsAtRest = true;
    const shell = window.belvane!.test.shell() as unknown as Rules;
    shell.toMenu();
    shell.setRulesAll(on === 'all');
    if (on !== 'all') for (const id of on) shell.setRule(id, true);
  }, rules);
  if (mode) {
    await page.evaluate(() => ((window as { padsAtRest?: boolean }).padsAtRest = false));
    await play(page, mode);
    await watch(page, 90);
  }
}

/** In the page, before its scripts: notes when the core's module is instantiated, however it is. */
function timeCoreInstantiation(): void {
  const api = WebAssembly as unknown as Record<string, (...args: unknown[]) => Promise<unknown>>;
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const instantiate = api[name]!;
    api[name] = (...args) =>
      instantiate.apply(WebAssembly, args).then((result) => {
        (window as { coreAt?: number }).coreAt = performance.now();
        return result;
      });
  }
}

// The page stamps its own readiness; the harness reads it only once the page has had time to
// get there. Asking sooner runs the harness's code in the page while it loads, which on a
// machine without a GPU costs that load tens of milliseconds.
const startMs = 1500;
// A player reloads a page that has been open a while, not the instant it became ready: by then
// it has made its filtered pictures and drawn its first frames, work a reload would otherwise
// compete with.
const settleMs = 1500;
const pause = (ms: number): Promise<void> => new Promise((done) => setTimeout(done, ms));

/** Milliseconds from navigation start to the running shell, to the first paint and to the core. */
async function readiness(page: Page): Promise<{ ready: number; firstPaint: number; core: number }> {
  await pause(startMs);
  await waitForGame(page);
  return page.evaluate(() => ({
    ready: Math.round(window.belvane!.test.readyAt),
    firstPaint: Math.round(performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? -1),
    core: Math.round((window as { coreAt?: number }).coreAt ?? -1),
  }));
}

const median = (values: number[]): number => quantile(values, 0.5);

// Rounds of a first load (a fresh context, nothing cached) and a reload; medians of each.
test('page readiness', async () => {
  const rounds = Number(process.env['BELVANE_READY_ROUNDS'] ?? 1);
  const samples: Record<'firstLoad' | 'reload', Array<{ ready: number; firstPaint: number; core: number }>> = {
    firstLoad: [],
    reload: [],
  };
  let page: Page | null = null;
  for (let round = 0; round < rounds; round++) {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.addInitScript(timeCoreInstantiation);
    page = await context.newPage();
    await page.goto(`${origin}/`, { waitUntil: 'commit' });
    samples.firstLoad.push(await readiness(page));
    await pause(settleMs);
    await page.reload({ waitUntil: 'commit' });
    samples.reload.push(await readiness(page));
    if (round < rounds - 1) await context.close();
  }
  for (const [load, list] of Object.entries(samples)) {
    figures[load === 'firstLoad' ? 'readyMsFirstLoad' : 'readyMsReload'] = median(list.map((s) => s.ready));
    figures[`${load}Readiness`] = {
      readyMs: median(list.map((s) => s.ready)),
      firstPaintMs: median(list.map((s) => s.firstPaint)),
      coreMs: median(list.map((s) => s.core)),
      samples: list,
    };
  }
  const bytes: Record<string, number> = {};
  const html = await (await fetch(`${origin}/`)).text();
  for (const [, path] of html.matchAll(/(?:href|src)="(\/assets\/[^"]+)"/g)) {
    bytes[path ?? ''] = (await (await fetch(`${origin}${path}`)).arrayBuffer()).byteLength;
  }
  figures['assetBytes'] = bytes;
  await page?.context().close();
});

for (const size of windows) {
  test(`frames shown per second at ${size.label.slice(1)}`, async () => {
    const { page, context } = await openGame(session.browser, size);
    await page.addInitScript(() => ((window as { padsAtRest?: boolean }).padsAtRest = true));
    await page.addInitScript(busyPads);
    await page.reload();
    await waitForGame(page);
    const at = size.label;
    figures[`canvas${at}`] = { ...(await applyMaxScale(page)), maxArenaScale: figureMaxScale() };

    await scene(page, []);
    await measure(page, `menu${at}`);

    await scene(page, [], 'ascent');
    await measure(page, `ascentWave${at}`);
    await screenshots(page, `ascent-wave${at}`);

    await scene(page, ['dark'], 'duel-local');
    const busy = await page.evaluate(() => window.belvane!.dump());
    assert.equal(busy.players.length, 4, 'four pads make four archers');
    await measure(page, `duel4Dark${at}`);
    await screenshots(page, `duel4-dark${at}`);

    await scene(page, 'all', 'duel-local');
    await measure(page, `allMutators${at}`);

    // The menu again, once the page's script has been compiled for speed: the first seconds
    // after loading share the machine with that compiling.
    await scene(page, []);
    await measure(page, `menuSettled${at}`);
    await context.close();
  });
}
