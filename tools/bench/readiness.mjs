// Page readiness in headless Chromium against the real host, the median of several rounds: on
// a first load (a fresh browser context, nothing cached) and on a reload, milliseconds from
// navigation start to the running shell with every picture and the sample (the page's own
// `readyAt`), to the first contentful paint (the served menu), and to the core's module being
// instantiated (timed by wrapping WebAssembly's instantiation before the page's scripts run).
import { chromium } from 'playwright-core';

import { origin, startHost } from './host.mjs';

const chromiumFlags = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function timeCoreInstantiation() {
  // The page instantiates the module it compiled early; the core's glue would stream it.
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const instantiate = WebAssembly[name];
    WebAssembly[name] = (...args) =>
      instantiate.apply(WebAssembly, args).then((result) => {
        window.benchCoreAt = performance.now();
        return result;
      });
  }
}

async function sample(page) {
  await page.waitForFunction(() => window.belvane !== undefined, undefined, { timeout: 30_000 });
  return page.evaluate(() => ({
    ready: Math.round(window.belvane.test.readyAt),
    firstPaint: Math.round(performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? -1),
    core: Math.round(window.benchCoreAt ?? -1),
  }));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function summary(samples) {
  return {
    readyMs: median(samples.map((s) => s.ready)),
    firstPaintMs: median(samples.map((s) => s.firstPaint)),
    coreMs: median(samples.map((s) => s.core)),
    samples,
  };
}

export async function readinessFigures({ hostBinary, rounds = 9 }) {
  const stop = await startHost(hostBinary);
  const browser = await chromium.launch({
    executablePath: process.env['CHROMIUM'] ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
  });
  try {
    const first = [];
    const reload = [];
    for (let i = 0; i < rounds; i++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      await page.addInitScript(timeCoreInstantiation);
      await page.goto(`${origin}/`);
      first.push(await sample(page));
      await page.reload();
      reload.push(await sample(page));
      await context.close();
    }
    const all = [...first, ...reload];
    return {
      rounds,
      firstLoad: summary(first),
      reload: summary(reload),
      // The served page paints the menu by itself: its first paint never waits for the core.
      firstPaintBeforeCoreEveryTime: all.every((s) => s.firstPaint >= 0 && s.firstPaint <= s.core),
    };
  } finally {
    await browser.close();
    await stop();
  }
}
