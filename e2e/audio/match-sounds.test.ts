// A real match through the game's own synthesiser: the core's sound events reach it, once
// each and in order, and make the expected voices. The player's rivals stand idle, so every
// jump and shot heard is the player's.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { dump, play, settle, setKeys, waitForGame, waitForScreen } from '../game/game-page';
import { hostAndBrowser, origin } from '../harness';
import { installSimulatedPads } from '../simulated-pads';
import { heardEffects, recordPageAudio } from './page-audio';

const session = hostAndBrowser();

/** Polls what the page has made heard, once a frame, until `effect` is among it; fails after
 * `timeoutMs` with what was heard instead. */
async function hear(page: Page, effect: string, timeoutMs = 5_000): Promise<string[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const heard = await heardEffects(page);
    if (heard.includes(effect)) return heard;
    if (Date.now() > deadline) throw new Error(`no "${effect}" heard in ${timeoutMs} ms: ${heard.join(' ')}`);
    await page.evaluate(() => new Promise(requestAnimationFrame));
  }
}

/** Frags the first rival left standing, once one stands. */
async function fragOne(page: Page): Promise<void> {
  await page.waitForFunction(() => window.belvane!.dump().players.some((p) => p.slot !== 0 && !p.dead));
  await page.evaluate(() => window.belvane!.frag());
}

test('a duel plays jump, shoot, hit, death and win', async () => {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await recordPageAudio(page);
  // Four idle pads make a duel of four: three rivals to fell before any has to come back.
  await installSimulatedPads(page, 4);
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await page.evaluate(() => window.belvane!.test.shell().setKillGoal(5));
  await play(page, 'duel-local');
  await settle(page);
  assert.equal((await dump(page)).players.length, 4);
  const before = await heardEffects(page);
  assert.ok(!before.includes('jump') && !before.includes('shoot'), `nothing acted yet: ${before.join(' ')}`);

  await setKeys(page, ['Space']);
  await hear(page, 'jump');
  await setKeys(page, []);
  await setKeys(page, ['KeyJ']);
  await hear(page, 'shoot');
  await setKeys(page, []);
  for (let kill = 0; kill < 5; kill++) await fragOne(page);
  await waitForScreen(page, 'results');
  const heard = await hear(page, 'win');
  const firstOf = (effect: string): number => heard.indexOf(effect);
  for (const effect of ['jump', 'shoot', 'hit', 'death', 'win']) {
    assert.ok(firstOf(effect) >= 0, `${effect} heard in ${heard.join(' ')}`);
  }
  assert.ok(firstOf('jump') < firstOf('shoot'), 'the jump comes before the shot');
  assert.ok(firstOf('death') < firstOf('win'), 'the last kill comes before the win');
  assert.equal(heard.filter((e) => e === 'win').length, 1, 'the win sounds once');
  await context.close();
});
