// A match played in the page is watched again from its results: the playback bar runs it,
// seeks near its end, marks the deciding kill, and its share link opens a second page straight
// into the same playback. Prints the seek time and the frames shown at four times as figures.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame } from '../harness';
import { dump, frames, play, setKeys, settle, waitForGame } from './game-page';

const session = hostAndBrowser();

const watchTime = (page: Page) => page.locator('.watch-time').textContent();

/** Plays a local duel to five kills, running right for a moment as a hand would. */
async function playMatch(page: Page): Promise<void> {
  await page.evaluate(() => {
    const shell = window.belvane!.test.shell();
    shell.setKillGoal(5);
    shell.setSetting('killReplay', false);
  });
  await play(page, 'duel-local');
  await settle(page);
  await setKeys(page, ['KeyD']);
  await frames(page, 20);
  await setKeys(page, []);
  for (let kill = 0; kill < 5; kill += 1) {
    await page.waitForFunction(() => {
      const d = window.belvane!.dump();
      return d.players[1] !== undefined && !d.players[1].dead;
    });
    await page.evaluate(() => window.belvane!.frag());
  }
}

test('Watch again plays the match, seeks, and its share link opens it on another page', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);
  await playMatch(page);
  const results = page.locator('[role="dialog"][aria-label="Results"]:not(.leaving)');
  await results.waitFor({ state: 'visible' });

  await page.screenshot({ path: 'build/figures/watch-results.png' });
  await page.getByRole('button', { name: 'Watch again' }).click();
  const bar = page.locator('.watch-bar');
  await bar.waitFor({ state: 'visible' });
  await frames(page, 30);
  await page.screenshot({ path: 'build/figures/watch-playback.png' });
  assert.equal((await dump(page)).screen, 'playing', 'the match shows again, not its results');
  const length = (await watchTime(page))!.split(' / ')[1];
  assert.match(length!, /^\d+:\d\d$/);
  await page.locator('.watch-kill').waitFor({ state: 'attached' });

  // Paused first (a pause that holds whenever it lands: the key toggles, and a match played to
  // its end stops by itself, so a late key would start it again).
  await page.evaluate(() => window.belvane!.test.shell().recordings!.control('pause'));
  await page.locator('.watch-bar button', { hasText: 'Play' }).waitFor();
  // Seek to the last second and time it in the page.
  const seekMs = await page.evaluate(() => {
    const input = document.querySelector<HTMLInputElement>('.watch-timeline input')!;
    const t0 = performance.now();
    input.value = String(Number(input.max) - 1);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return performance.now() - t0;
  });
  console.log(`figure: seek to the last second ${seekMs.toFixed(1)} ms`);
  await page.waitForFunction(
    (end) => document.querySelector('.watch-time')?.textContent?.endsWith(end ?? '') &&
      document.querySelector('.watch-bar button')?.textContent === 'Play',
    length,
  );
  const [at] = (await watchTime(page))!.split(' / ');
  const toSeconds = (t: string) => Number(t.split(':')[0]) * 60 + Number(t.split(':')[1]);
  assert.ok(toSeconds(length!) - toSeconds(at!) <= 1, `${at} of ${length}`);
  // The keys act on the playback: back a step from there, still paused.
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(
    (before) => {
      const [now] = document.querySelector('.watch-time')?.textContent?.split(' / ') ?? [];
      return now !== undefined && now !== before && document.querySelector('.watch-bar button')?.textContent === 'Play';
    },
    at,
  );

  // Frames shown at four times, from the start.
  const fps = await page.evaluate(async () => {
    const shell = window.belvane!.test.shell();
    shell.recordings!.control('seek', 0);
    shell.recordings!.control('speed', 4);
    shell.recordings!.control('play');
    let count = 0;
    const t0 = performance.now();
    await new Promise<void>((done) => {
      const next = (): void => {
        count += 1;
        if (performance.now() - t0 < 2000) requestAnimationFrame(next);
        else done();
      };
      requestAnimationFrame(next);
    });
    return (count * 1000) / (performance.now() - t0);
  });
  console.log(`figure: frames shown per second at 4x ${fps.toFixed(1)}`);
  // Played to its end, the playback stops there by itself, and its bar says so at once.
  await page.waitForFunction(() => window.belvane!.test.shell().recordings!.state()?.paused === true);
  await page.locator('.watch-bar button', { hasText: 'Play' }).waitFor({ timeout: 1000 });

  await page.getByRole('button', { name: 'Share' }).click();
  const link = await page.locator('.share-link').inputValue();
  await page.screenshot({ path: 'build/figures/watch-share.png' });
  assert.match(link, /\/#watch=[A-Za-z0-9_-]+$/);
  await page.locator('.share-qr').waitFor({ state: 'visible' });

  const { pathname, hash } = new URL(link);
  const second = await openGame(session.browser, undefined, pathname + hash);
  await second.page.locator('.watch-bar').waitFor({ state: 'visible', timeout: 30_000 });
  await second.page.screenshot({ path: 'build/figures/watch-linked.png' });
  const linkedLength = await second.page.evaluate(() => window.belvane!.test.shell().recordings!.state()?.length);
  const firstLength = await page.evaluate(() => window.belvane!.test.shell().recordings!.state()?.length);
  assert.equal(linkedLength, firstLength, 'the linked page plays the same match');
  await second.page.evaluate(() => window.belvane!.test.shell().toMenu());
  await second.page.getByRole('button', { name: 'Recent matches' }).click();
  await second.page.screenshot({ path: 'build/figures/watch-recent.png' });
  assert.deepEqual(second.errors, []);
  await second.context.close();

  assert.deepEqual(errors, []);
  await context.close();
});
