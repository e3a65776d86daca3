// The game in the browser: pictures load and the canvas shows what the core draws, matches
// start, keys and pads drive the archer, Escape pauses and the pause dialog resumes, a kill
// shows its splash, a hidden page pauses, and progress survives a reload into "Continue".
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import type { Page } from 'playwright-core';

import { defaultHud } from '../../client/shell-api';
import { hostAndBrowser, openGame, origin, type OpenPage } from '../harness';
import { holdPadButtons, installSimulatedPads, plugPad, setPadAxes } from '../simulated-pads';
import { canvasColours, dump, frames, hud, play, settle, setKeys, waitForGame, waitForScreen, watch } from './game-page';

const session = hostAndBrowser();

/** Mean difference per channel between two equally long runs of RGBA pixels. */
function difference(a: number[], b: number[]): number {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs((a[i] ?? 0) - (b[i] ?? 0));
  return sum / a.length;
}

/** The canvas's pixels in a square of `size` pixels centred on an arena point, as the view
 * maps arena units to the canvas (letterboxed, device ratio 1). */
function arenaPatch(page: Page, x: number, y: number, size = 9): Promise<number[]> {
  return page.evaluate(
    ([ax, ay, n]) => {
      const canvas = document.getElementById('game') as HTMLCanvasElement;
      const scale = Math.min(canvas.width / 960, canvas.height / 540);
      const px = (canvas.width - 960 * scale) / 2 + ax! * scale;
      const py = (canvas.height - 540 * scale) / 2 + ay! * scale;
      const data = canvas.getContext('2d')!.getImageData(Math.round(px - n! / 2), Math.round(py - n! / 2), n!, n!);
      return [...data.data];
    },
    [x, y, size] as const,
  );
}

test('all 23 pictures and the kill sample load and the title backdrop draws', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);
  await page.evaluate(() => window.belvane!.test.loaded());
  const sampleBytes = await page.evaluate(() => window.belvane!.test.audio().killRaw?.byteLength ?? 0);
  assert.equal(sampleBytes, 31358);
  const loaded = await page.evaluate(() => window.belvane!.test.sprites());
  assert.deepEqual(loaded, new Array(23).fill(true));
  // The page's entry starts the loads and the game's bank takes them over: one request each.
  const requested = await page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .filter((entry) => (entry as PerformanceResourceTiming).initiatorType === 'img')
      .map((entry) => new URL(entry.name).pathname)
      .sort(),
  );
  assert.deepEqual(requested, [...new Set(requested)], 'no picture is requested twice');
  assert.equal(requested.length, 23);
  assert.equal((await dump(page)).screen, 'menu');
  await frames(page, 2);
  // The backdrop is a picture, not the page colour the canvas is cleared to.
  const colours = await page.evaluate(canvasColours);
  assert.ok(colours > 200, `the title shows ${colours} colours`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the canvas shows the archer where the core puts it, inside the letterbox', async () => {
  // A window whose letterbox leaves bars above and below; no shake, so the scene holds still.
  const context = await session.browser.newContext({ viewport: { width: 1000, height: 700 }, reducedMotion: 'reduce' });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await play(page, 'duel-local', 'duel');
  await settle(page);
  await page.evaluate(() => window.belvane!.test.shell().pause());
  // Open air of the Crystal Vault on either side of the pillar, and a point far from both.
  const [a, b, far] = [
    [250, 300],
    [700, 300],
    [480, 80],
  ] as const;
  const place = async (x: number, y: number): Promise<void> => {
    await page.evaluate(([px, py]) => window.belvane!.setPos(px! - 11, py! - 18), [x, y] as const);
    await frames(page, 2);
  };
  const look = async (): Promise<number[][]> =>
    Promise.all([arenaPatch(page, ...a), arenaPatch(page, ...b), arenaPatch(page, ...far)]);
  await place(...a);
  const atA = await look();
  await place(...b);
  const atB = await look();
  assert.ok(difference(atA[0]!, atB[0]!) > 12, 'the archer left a');
  assert.ok(difference(atA[1]!, atB[1]!) > 12, 'the archer came to b');
  assert.equal(difference(atA[2]!, atB[2]!), 0, 'the rest of the scene holds still');
  // The bars are the page colour the canvas is cleared to: 1000 × 562.5 arena pixels, centred.
  const bar = await page.evaluate(() => {
    const canvas = document.getElementById('game') as HTMLCanvasElement;
    const ctx = canvas.getContext('2d')!;
    return [...ctx.getImageData(500, 30, 1, 1).data, ...ctx.getImageData(10, 660, 1, 1).data];
  });
  assert.deepEqual(bar, [8, 9, 12, 255, 8, 9, 12, 255]);
  await context.close();
});

describe('matches on one page', () => {
  let game: OpenPage;
  before(async () => {
    game = await openGame(session.browser);
    await installSimulatedPads(game.page); // unplugged until a test plugs it
    await game.page.reload();
    await waitForGame(game.page);
  });
  after(async () => {
    assert.deepEqual(game.errors, []);
    await game.context.close();
  });

  test('each mode starts its match on its arena and the HUD carries every field', async () => {
    const { page } = game;
    const cases = [
      { mode: 'ascent', map: 'tour', floor: 1, floorName: 'Crystal Vault', fighters: 1, rivalAi: null },
      { mode: 'ascent', map: 'floor-3', floor: 3, floorName: 'Rime Crypt', fighters: 1, rivalAi: null },
      { mode: 'duel-local', map: 'duel', floor: 1, floorName: 'Crystal Vault', fighters: 2, rivalAi: false },
      { mode: 'duel-ai', map: 'floor-2', floor: 1, floorName: 'Moss Spire', fighters: 2, rivalAi: true },
    ];
    for (const c of cases) {
      await play(page, c.mode, c.map);
      const state = await dump(page);
      const shown = await hud(page);
      const name = `${c.mode} on ${c.map}`;
      assert.equal(state.screen, 'playing', name);
      assert.deepEqual([shown.mode, shown.floor, shown.floorName], [c.mode, c.floor, c.floorName], name);
      assert.equal(shown.fighters.length, c.fighters, name);
      assert.equal(state.players[0]?.isAi, false, name);
      if (c.rivalAi !== null) assert.equal(state.players[1]?.isAi, c.rivalAi, name);
      // The core's record and the page's type name the same fields.
      assert.deepEqual(Object.keys(shown).sort(), Object.keys(defaultHud()).sort(), name);
    }
  });

  test('keys, a pad and the touch controls each run, jump and shoot the archer', async () => {
    const { page } = game;
    /** Holds the mouse down on a touch control: a point across its box (0..1 each way). */
    const hold = async (control: string, across = 0.5): Promise<void> => {
      const box = await page.locator(`[data-touch="${control}"]`).boundingBox();
      assert.ok(box, `the touch control ${control} shows`);
      await page.mouse.move(box.x + box.width * across, box.y + box.height / 2);
      await page.mouse.down();
    };
    // In a local duel the rival stands idle: every move and arrow is the player's.
    const sources = [
      {
        name: 'keyboard',
        pads: 0,
        towards: 1,
        run: () => setKeys(page, ['KeyD']),
        jump: () => setKeys(page, ['Space']),
        shoot: () => setKeys(page, ['KeyJ']),
        release: () => setKeys(page, []),
      },
      {
        name: 'gamepad',
        pads: 1,
        towards: -1,
        run: () => setPadAxes(page, [-1, 0, 0, 0]),
        jump: () => holdPadButtons(page, { 0: true }),
        shoot: () => holdPadButtons(page, { 7: true }), // the right trigger
        release: async () => {
          await setPadAxes(page, [0, 0, 0, 0]);
          await holdPadButtons(page, { 0: false, 7: false });
        },
      },
      {
        // A phone held upright: the on-screen stick and buttons, through the page's touch
        // record into the core's input.
        name: 'touch',
        pads: 0,
        towards: 1,
        viewport: { width: 390, height: 844 },
        run: () => hold('stick', 0.9),
        jump: () => hold('jump'),
        shoot: () => hold('shoot'),
        release: () => page.mouse.up(),
      },
    ];
    for (const source of sources) {
      const { name } = source;
      // A failed check leaves nothing held for the next source or test.
      try {
        if ('viewport' in source) await page.setViewportSize(source.viewport);
        await plugPad(page, source.pads > 0);
        await play(page, 'duel-local');
        await settle(page);
        const start = await dump(page);
        assert.equal(start.pads, source.pads, `${name}: pads counted`);
        assert.equal(start.arrows, 0, `${name}: no arrow yet`);

        await source.run();
        const run = (await watch(page, 12)).map((d) => d.players[0]!.x - start.players[0]!.x);
        // Along the way, or round the edge to the far side.
        const ran = run.some((dx) => dx * source.towards > 8 || dx * source.towards < -480);
        assert.ok(ran, `${name}: ran ${source.towards > 0 ? 'right' : 'left'}: ${run.join(' ')}`);
        await source.release();

        await settle(page);
        const ground = (await dump(page)).players[0]!;
        await source.jump();
        const heights = [ground.y, ...(await watch(page, 12)).map((d) => d.players[0]!.y)];
        // Falling only ever grows y: any climb of 10 units is the jump.
        const climb = Math.max(...heights.map((y, i) => y - Math.min(...heights.slice(i))));
        assert.ok(climb >= 10, `${name}: jumped: ${heights.join(' ')}`);
        await source.release();

        await settle(page);
        await source.shoot();
        const shots = await watch(page, 12);
        assert.ok(
          shots.some((d) => d.arrows >= 1),
          `${name}: an arrow flies`,
        );
        assert.ok(
          shots.some((d) => d.players[0]!.cooldown > 0),
          `${name}: the bow cools down`,
        );
      } finally {
        await source.release();
        await page.setViewportSize({ width: 1280, height: 720 });
      }
    }
    await plugPad(page, false);
  });

  test('Escape opens the pause dialog, and its Resume sets the world moving again', async () => {
    const { page } = game;
    await play(page, 'duel-local');
    await settle(page);
    // Held until the dialog shows: the game reads keys held at its steps.
    await page.keyboard.down('Escape');
    const pause = page.locator('[role="dialog"][aria-label="Paused"]');
    await pause.waitFor();
    await page.keyboard.up('Escape');
    assert.equal((await dump(page)).screen, 'paused');
    await setKeys(page, ['KeyD']);
    const held = (await watch(page, 10)).map((d) => d.players[0]!.x);
    assert.deepEqual(new Set(held).size, 1, `the world stands still: ${held.join(' ')}`);
    await pause.getByRole('button', { name: 'Resume' }).click();
    await waitForScreen(page, 'playing');
    const moving = (await watch(page, 12)).map((d) => d.players[0]!.x);
    assert.ok(
      moving.some((x) => x !== held[0]),
      `the archer runs again: ${moving.join(' ')}`,
    );
    await setKeys(page, []);
    await pause.waitFor({ state: 'detached' });
  });

  test('a key pressed on the frame after P resumes reaches the game, not the dialog', async () => {
    const { page } = game;
    await play(page, 'ascent');
    await settle(page);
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
  });

  test("a kill shows the killer's colour and count in the splash", async () => {
    const { page } = game;
    await play(page, 'duel-local');
    assert.equal(await page.locator('.splash').count(), 0);
    // Read in the page as soon as it shows: the splash lasts 0.92 s.
    const shown = async (): Promise<string[]> =>
      page.evaluate(
        () =>
          new Promise<string[]>((done) => {
            window.belvane!.frag();
            const read = (): void => {
              const splash = document.querySelector('.splash');
              if (!splash) return void requestAnimationFrame(read);
              const text = (selector: string): string => splash.querySelector(selector)?.textContent ?? '';
              const chips = [...splash.querySelectorAll('.splash-chip')].map((chip) => chip.textContent ?? '');
              done([text('.splash-name'), text('.splash-kills'), text('.splash-word'), ...chips]);
            };
            read();
          }),
      );
    assert.deepEqual(await shown(), ['Blue', '1', 'Kill', 'Blue1', 'Green0']);
    await page.locator('.splash').waitFor({ state: 'detached' });
  });

  test('hiding the page pauses an offline match', async () => {
    // Last on this page: the page stays "hidden" afterwards.
    const { page } = game;
    await play(page, 'duel-local');
    await frames(page, 2);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await frames(page, 2);
    assert.equal((await dump(page)).screen, 'paused');
  });
});

describe('stored progress', () => {
  test('a climb ended by a fall is offered by "Continue" after a reload and resumes its floor', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    await page.waitForSelector('#loading.done');
    const continueItem = page.locator('.menu-item', { hasText: 'Continue' });
    assert.equal(await continueItem.count(), 0, 'a first visit has no climb to continue');
    await page.evaluate(() => window.belvane!.test.shell().setDifficulty(7));
    // The climb's third floor, chosen as a player does, and a fatal fall there.
    await page.locator('.menu-item', { hasText: 'Ascent' }).click();
    await page.locator('[role="dialog"] .row-label', { hasText: 'Rime Crypt' }).click();
    await waitForScreen(page, 'playing');
    assert.equal((await hud(page)).floor, 3);
    await page.evaluate(() => window.belvane!.die());
    await waitForScreen(page, 'results');

    await page.reload();
    await waitForGame(page);
    await page.waitForSelector('#loading.done');
    assert.equal(await page.locator('.difficulty-value').textContent(), '7');
    const labels = await page.locator('.menu-item .row-label').allTextContents();
    assert.equal(labels[1], 'Continue');
    await continueItem.click();
    await waitForScreen(page, 'playing');
    const resumed = await hud(page);
    assert.deepEqual([resumed.mode, resumed.floor, resumed.floorName], ['ascent', 3, 'Rime Crypt']);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a save nested too deep to read falls back to its backup, which the next store keeps', async () => {
    const { page, context, errors } = await openGame(session.browser);
    await waitForGame(page);
    const backup = JSON.stringify({ version: 2, difficulty: 7, bestScore: 900, ascentFloor: 3, ascentScore: 450 });
    const hostile = `{"difficulty":5,"x":${'['.repeat(20000)}${']'.repeat(20000)}}`;
    // Written before the page's scripts run (a page that leaves saves its own record).
    await page.addInitScript(
      ([good, bad]) => {
        if (sessionStorage.getItem('hostile')) return;
        sessionStorage.setItem('hostile', '1');
        localStorage.setItem('belvane-save.bak', good!);
        localStorage.setItem('belvane-save', bad!);
      },
      [backup, hostile],
    );
    await page.reload();
    await waitForGame(page);
    assert.equal((await hud(page)).difficulty, 7);
    await page.getByText('Continue', { exact: true }).waitFor();
    // One store, read at once: it writes the record over the unreadable text and leaves the
    // backup as it was (rotating the hostile text over it would lose the progress).
    const stored = await page.evaluate((bad) => {
      const untouched = localStorage.getItem('belvane-save') === bad;
      window.belvane!.test.shell().setDifficulty(7);
      const main = JSON.parse(localStorage.getItem('belvane-save') ?? 'null') as { difficulty?: number } | null;
      return { untouched, difficulty: main?.difficulty, backup: localStorage.getItem('belvane-save.bak')?.slice(0, 200) };
    }, hostile);
    assert.deepEqual(stored, { untouched: true, difficulty: 7, backup });
    await play(page, 'duel-ai');
    await frames(page, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
