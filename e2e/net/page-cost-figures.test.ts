// What the page's main thread spends, in headless Chromium against the real host: per shown
// frame on a guest page of a four-page online match, and on the idle menu (per second, and the
// blocking time of long tasks from navigation until the menu has stood for a while). Chromium's
// own task accounting (`Performance.getMetrics`) counts everything the thread does, the core's
// calls, the network glue, the screens' renders and the drawing. Reported, never asserted against
// a time. Written to build/figures/page-cost.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import type { CDPSession, Page } from 'playwright-core';

import { hostAndBrowser } from '../harness';
import { openGamePage } from './online-page';
import { playingRoom } from './robustness-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};
const seconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 5);

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/page-cost.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

/** Main-thread task and script seconds since the metrics were switched on, as Chromium counts them. */
async function threadSeconds(cdp: CDPSession): Promise<{ task: number; script: number }> {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name: string): number => metrics.find((m) => m.name === name)?.value ?? 0;
  return { task: value('TaskDuration'), script: value('ScriptDuration') };
}

/** Main-thread ms per second and per animation frame over the window. */
async function costOver(page: Page): Promise<{ frames: number; taskMsPerFrame: number; scriptMsPerFrame: number; taskMsPerSecond: number }> {
  await page.evaluate(() => {
    const w = window as unknown as { frameCount: number };
    w.frameCount = 0;
    const count = (): void => {
      w.frameCount += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const before = await threadSeconds(cdp);
  await page.waitForTimeout(seconds * 1000);
  const afterwards = await threadSeconds(cdp);
  await cdp.detach();
  const frames = await page.evaluate(() => (window as unknown as { frameCount: number }).frameCount);
  const task = (afterwards.task - before.task) * 1000;
  const script = (afterwards.script - before.script) * 1000;
  const round = (ms: number): number => Math.round(ms * 100) / 100;
  return {
    frames,
    taskMsPerFrame: round(task / Math.max(1, frames)),
    scriptMsPerFrame: round(script / Math.max(1, frames)),
    taskMsPerSecond: round(task / seconds),
  };
}

test('main-thread time per frame on a guest page of a four-page match', async () => {
  const { pages } = await playingRoom(session.browser, 3, 5);
  try {
    const guest = pages[1]!;
    figures['guestOfFour'] = await costOver(guest.page);
    figures['hostOfFour'] = await costOver(pages[0]!.page);
    assert.ok((figures['guestOfFour'] as { frames: number }).frames > 0);
  } finally {
    await Promise.all(pages.map((p) => p.page.context().close().catch(() => undefined)));
  }
});

test('main-thread time on the idle menu, and its blocking time from navigation', async () => {
  const g = await openGamePage(session.browser);
  try {
    const blocking = await g.page.evaluate(
      (ms) =>
        new Promise<{ longTasks: number; blockingMs: number }>((done) => {
          const seen: number[] = [];
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) seen.push(entry.duration);
          }).observe({ type: 'longtask', buffered: true });
          setTimeout(
            () =>
              done({
                longTasks: seen.length,
                blockingMs: Math.round(seen.reduce((sum, d) => sum + Math.max(0, d - 50), 0)),
              }),
            ms,
          );
        }),
      3000,
    );
    figures['menu'] = { ...(await costOver(g.page)), ...blocking };
  } finally {
    await g.page.context().close();
  }
});
