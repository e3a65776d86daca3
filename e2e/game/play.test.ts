// The game in the browser: pictures load, matches start, keys and pads drive the archer, a
// hidden page pauses, and progress survives a reload.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { before, describe, test } from 'node:test';

import { hostAndBrowser, openGame } from '../harness';
import { dump, frames, play, setKeys, waitForGame, watch } from './game-page';

const session = hostAndBrowser();
const shotDir = 'build/screenshots';

before(() => {
  mkdirSync(shotDir, { recursive: true });
});

describe('loading', () => {
  test('all 23 pictures and the kill sample load and the title backdrop draws', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    const sampleBytes = await page.evaluate(() => window.belvane!.test.audio().killRaw?.byteLength ?? 0);
    assert.equal(sampleBytes, 31358);
    const loaded = await page.evaluate(() => window.belvane!.test.sprites());
    assert.deepEqual(loaded, new Array(23).fill(true));
    assert.equal((await dump(page)).screen, 'menu');
    await frames(page, 5);
    await page.screenshot({ path: `${shotDir}/title.png` });
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('play', () => {
  test('an Ascent starts on the first floor', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    await play(page, 'ascent');
    await frames(page, 20);
    const state = await dump(page);
    assert.equal(state.screen, 'playing');
    assert.equal(state.mode, 'ascent');
    assert.equal(state.players[0]?.isAi, false);
    assert.equal((await page.evaluate(() => window.belvane!.test.hud())).floor, 1);
    await page.screenshot({ path: `${shotDir}/ascent.png` });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('held keys run, jump and shoot', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    await play(page, 'duel-ai');
    const settled = (await watch(page, 40)).at(-1)!.players[0]!;

    await setKeys(page, ['KeyD']);
    const run = (await watch(page, 12)).map((d) => d.players[0]!);
    assert.ok(run.some((p) => p.x > settled.x + 8 || p.x < settled.x - 480), 'ran right');

    await setKeys(page, []);
    await watch(page, 20);
    const ground = (await dump(page)).players[0]!;
    await setKeys(page, ['Space']);
    const heights = [ground.y, ...(await watch(page, 12)).map((d) => d.players[0]!.y)];
    // Falling only ever grows y: any climb of 10 units is the jump.
    const climb = Math.max(...heights.map((y, i) => y - Math.min(...heights.slice(i))));
    assert.ok(climb >= 10, `jumped: ${heights.join(' ')}`);

    await setKeys(page, []);
    await watch(page, 30);
    await setKeys(page, ['KeyJ']);
    const shots = await watch(page, 12);
    assert.ok(shots.some((d) => d.arrows >= 1), 'an arrow flies');
    assert.ok(shots.some((d) => d.players[0]!.cooldown > 0), 'the bow cools down');
    await setKeys(page, []);
    await page.screenshot({ path: `${shotDir}/duel-ai.png` });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a simulated gamepad moves the archer and counts as a pad', async () => {
    const { page, context } = await openGame(session.browser);
    await page.addInitScript(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = {
        id: 'Test pad (STANDARD GAMEPAD)',
        index: 0,
        connected: true,
        mapping: 'standard',
        axes: [0, 0, 0, 0],
        buttons,
        timestamp: 0,
      };
      (window as unknown as { testPad: typeof pad }).testPad = pad;
      Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null] });
    });
    await page.reload();
    await waitForGame(page);
    await play(page, 'duel-ai');
    await frames(page, 30);
    const before = (await dump(page)).players[0]!;
    await page.evaluate(() => {
      (window as unknown as { testPad: { axes: number[] } }).testPad.axes[0] = -1;
    });
    const seen = await watch(page, 12);
    assert.equal(seen.at(-1)!.pads, 1);
    // Left, or round the left edge to the far side.
    const xs = seen.map((d) => d.players[0]!.x);
    assert.ok(xs.some((x) => x < before.x - 8 || x > before.x + 480), `pad moved left from ${before.x}: ${xs.join(' ')}`);
    await page.screenshot({ path: `${shotDir}/pad-duel.png` });
    await context.close();
  });

  test('hiding the page pauses an offline match', async () => {
    const { page, context } = await openGame(session.browser);
    await waitForGame(page);
    await play(page, 'duel-local');
    await frames(page, 10);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await frames(page, 2);
    assert.equal((await dump(page)).screen, 'paused');
    await context.close();
  });

  test('a key pressed on the frame after P resumes reaches the game, not the dialog', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    await play(page, 'ascent');
    await frames(page, 60); // landed at the spawn
    const key = (type: string, code: string): Promise<void> =>
      page.evaluate(([t, c]) => void window.dispatchEvent(new KeyboardEvent(t!, { code: c!, bubbles: true })), [type, code]);
    await key('keydown', 'KeyP');
    await page.getByRole('heading', { name: 'Paused' }).waitFor();
    await key('keyup', 'KeyP');
    await frames(page, 2);
    // P again; on the first frame that finds the match running, Space: a jump.
    const jumped = await page.evaluate(
      () =>
        new Promise<{ rise: number; screen: string }>((done) => {
          const fire = (type: string, code: string): boolean =>
            window.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true, cancelable: true }));
          fire('keydown', 'KeyP');
          const watchJump = (y0: number, left: number, top: number): void => {
            requestAnimationFrame(() => {
              const y = window.belvane!.getY();
              if (left > 0) watchJump(y0, left - 1, Math.min(top, y));
              else done({ rise: y0 - top, screen: window.belvane!.dump().screen });
            });
          };
          const waitResume = (): void => {
            requestAnimationFrame(() => {
              if (window.belvane!.dump().screen !== 'playing') return waitResume();
              fire('keyup', 'KeyP');
              const y0 = window.belvane!.getY();
              fire('keydown', 'Space');
              watchJump(y0, 20, y0);
            });
          };
          waitResume();
        }),
    );
    await key('keyup', 'Space');
    assert.equal(jumped.screen, 'playing');
    assert.ok(jumped.rise > 10, `the archer jumped (rose ${jumped.rise} units)`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('settings and the climb survive a reload', async () => {
    const { page, context } = await openGame(session.browser);
    await waitForGame(page);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await waitForGame(page);
    await page.evaluate(() => window.belvane!.test.shell().setDifficulty(7));
    await play(page, 'ascent');
    await frames(page, 10);
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem('belvane-save'))) ?? '{}') as {
      lastMode?: string;
      difficulty?: number;
      version?: number;
    };
    assert.deepEqual([stored.lastMode, stored.difficulty, stored.version], ['ascent', 7, 2]);
    await page.reload();
    await waitForGame(page);
    assert.equal((await page.evaluate(() => window.belvane!.test.hud())).difficulty, 7);
    await context.close();
  });
});

describe('stored data', () => {
  test('a save nested too deep to read falls back to its backup, and the game starts', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    // Written before the page's scripts run (a page that leaves saves its own record).
    await page.addInitScript(() => {
      if (sessionStorage.getItem('hostile')) return;
      sessionStorage.setItem('hostile', '1');
      const backup = { version: 2, difficulty: 7, bestScore: 900, ascentFloor: 3, ascentScore: 450 };
      localStorage.setItem('belvane-save.bak', JSON.stringify(backup));
      localStorage.setItem('belvane-save', `{"difficulty":5,"x":${'['.repeat(20000)}${']'.repeat(20000)}}`);
    });
    await page.reload();
    await waitForGame(page);
    assert.equal((await page.evaluate(() => window.belvane!.test.hud())).difficulty, 7);
    await page.getByText('Continue', { exact: true }).waitFor();
    // The first store keeps the backup: the progress is still there after another reload.
    await play(page, 'duel-ai');
    await frames(page, 5);
    await page.reload();
    await waitForGame(page);
    assert.equal((await page.evaluate(() => window.belvane!.test.hud())).difficulty, 7);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
