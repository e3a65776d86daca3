// The served page and its takeover: the menu is in the page before any script runs, and the
// client draws over the same elements.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, origin } from '../harness';
import { openUi } from './ui-page';

const session = hostAndBrowser();

const screensMarkup = (page: string): string => {
  const start = page.indexOf('<div id="screens">') + '<div id="screens">'.length;
  const end = page.lastIndexOf('</div>', page.indexOf('</body>'));
  return page.slice(start, end).replace(/>\s+</g, '><').trim();
};

test('without scripts the page shows the loading screen over the default menu', async () => {
  const context = await session.browser.newContext({ javaScriptEnabled: false, viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  assert.equal(await page.locator('#loading .loading-text').textContent(), 'Loading arenas and arrows…');
  assert.equal(await page.locator('#loading-count').textContent(), 'Starting');
  assert.equal(await page.locator('#loading-bar').getAttribute('style'), 'width: 12%;');
  assert.equal(await page.locator('.menu-item').count(), 8, 'no "Continue" by default');
  assert.equal(await page.locator('.menu .chip').textContent(), '0 pads');
  assert.equal(await page.locator('.difficulty-value').textContent(), '4');
  assert.equal(await page.locator('.slider').inputValue(), '4');
  assert.match((await page.locator('.footer').textContent()) ?? '', /^Best 0 · Xbox/);
  assert.equal(await page.getAttribute('[aria-label="Mute music"]', 'aria-label'), 'Mute music');
  // The menu waits invisible under the loading screen.
  const opacity = await page.locator('.menu-item').first().evaluate((el) => getComputedStyle(el).opacity);
  assert.equal(opacity, '0');
  await context.close();
});

test('the served first paint is exactly what the client draws, and the client keeps its elements', async () => {
  const served = screensMarkup(await (await fetch(`${origin}/`)).text());
  const context = await session.browser.newContext();
  const page = await context.newPage();
  // Mark the served menu before the client runs; the mark survives only if the element does.
  await page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const menu = document.querySelector('.menu') as (HTMLElement & { served?: boolean }) | null;
      if (menu) menu.served = true;
    });
  });
  await page.goto(`${origin}/?ui-test`);
  await page.waitForSelector('#loading.done');
  const drawn = await page.evaluate(() => window.belvaneUi?.firstPaint() ?? '');
  assert.equal(served, drawn);
  assert.equal(await page.evaluate(() => (document.querySelector('.menu') as { served?: boolean } | null)?.served), true);
  assert.equal(await page.locator('.menu.ready').count(), 1);
  await context.close();
});

test('the loading screen paints before the style sheet is in and stays until that sheet applies', async () => {
  const context = await session.browser.newContext({ viewport: { width: 412, height: 823 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  // The page's style sheet waits until the test lets it through.
  let release = (): void => undefined;
  const released = new Promise<void>((go) => (release = go));
  await context.route(/\/assets\/index-[^/]*\.css$/, async (route) => {
    await released;
    await route.continue();
  });
  await page.goto(`${origin}/`, { waitUntil: 'commit' });

  // The core and the backdrop are in and the shell runs: only the sheet is missing.
  await page.waitForFunction(() => document.getElementById('loading-count')?.textContent === '2 / 2');
  await page.waitForFunction(() => 'belvane' in window);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const look = () =>
    page.evaluate(() => {
      const style = (selector: string) => getComputedStyle(document.querySelector(selector) as Element);
      return {
        loadingDone: document.getElementById('loading')?.classList.contains('done'),
        loadingPosition: style('#loading').position,
        loadingBackground: style('#loading').backgroundColor,
        titleFont: style('#loading .loading-title').fontFamily.split(',')[0],
        titleWeight: style('#loading .loading-title').fontWeight,
        trackWidth: Math.round(parseFloat(style('#loading .loading-track').width)),
        kicker: style('#loading .kicker').textTransform,
        menuVisibility: style('#screens .menu').visibility,
        itemDisplay: style('.menu-item').display,
      };
    });
  const loadingScreen = {
    loadingPosition: 'fixed',
    loadingBackground: 'rgb(8, 9, 12)',
    titleFont: 'Syne',
    titleWeight: '800',
    trackWidth: 330, // 80% of the width
    kicker: 'uppercase',
  };
  assert.deepEqual(await look(), {
    ...loadingScreen,
    loadingDone: false,
    menuVisibility: 'hidden',
    itemDisplay: 'inline-block',
  });

  release();
  await page.waitForSelector('#loading.done');
  assert.deepEqual(await look(), { ...loadingScreen, loadingDone: true, menuVisibility: 'visible', itemDisplay: 'flex' });
  assert.deepEqual(errors, []);
  await context.close();
});

test('once ready the loading screen fades out and the menu is usable', async () => {
  const ui = await openUi(session.browser, { game: true });
  const { page } = ui;
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading') as Element).opacity === '0');
  assert.equal(await page.locator('#loading').evaluate((el) => getComputedStyle(el).pointerEvents), 'none');
  await page.locator('[data-id="how"]').click();
  await page.waitForSelector('[role="dialog"][aria-label="How to play"]');
  assert.deepEqual(ui.errors, []);
  await ui.close();
});
