// A real match through the game's own synthesiser: the core's sound events reach it, once
// each and in order, and make the expected voices.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { frames, play, setKeys, waitForGame, watch } from '../game/game-page';
import { hostAndBrowser, origin } from '../harness';
import { heardEffects, recordPageAudio } from './page-audio';

const session = hostAndBrowser();

test('a duel plays jump, shoot, hit, death and win', async () => {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await recordPageAudio(page);
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await page.evaluate(() => window.belvane!.test.shell().setKillGoal(5));
  await play(page, 'duel-ai');
  await watch(page, 60);

  await setKeys(page, ['Space']);
  await frames(page, 4);
  await setKeys(page, []);
  await watch(page, 30);
  await setKeys(page, ['KeyJ']);
  await frames(page, 4);
  await setKeys(page, []);
  await watch(page, 30);
  for (let kill = 0; kill < 5; kill++) {
    await page.evaluate(() => (window.belvane as unknown as { frag(): void }).frag());
    await watch(page, 150); // the rival respawns before the next frag
  }
  const heard = await heardEffects(page);
  const firstOf = (effect: string): number => heard.indexOf(effect);
  for (const effect of ['jump', 'shoot', 'hit', 'death', 'win']) {
    assert.ok(firstOf(effect) >= 0, `${effect} heard in ${heard.join(' ')}`);
  }
  assert.ok(firstOf('death') < firstOf('win'), 'the last kill comes before the win');
  assert.equal(heard.filter((e) => e === 'win').length, 1, 'the win sounds once');
  await context.close();
});
