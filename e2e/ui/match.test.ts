// The match overlays: HUD, banner, kill splash, pause and results dialogs and touch controls.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import type { Fighter, HudState } from '../../client/shell-api';
import { hostAndBrowser } from '../harness';
import { PlayerColors } from '../../client/ui/tables';
import { openUi, PadA, PadStart, tapPad, type UiPage } from './ui-page';

const session = hostAndBrowser();

const fighter = (slot: number, patch: Partial<Fighter> = {}): Fighter => ({
  slot,
  hp: 2,
  max: 2,
  stocks: 0,
  kills: 0,
  arrow: 'bolt',
  you: slot === 0,
  left: false,
  ...patch,
});

const duel = (patch: Partial<HudState> = {}): Partial<HudState> => ({
  screen: 'playing',
  mode: 'duel-local',
  killGoal: 10,
  fighters: [fighter(0, { kills: 3 }), fighter(1, { kills: 7 })],
  ...patch,
});

const text = async (ui: UiPage, selector: string) => (await ui.page.locator(selector).first().textContent()) ?? '';

describe('HUD', () => {
  test('score line: combo above 1 in "x", streak above 1 in "s", "Arena" without a floor name', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed({ screen: 'playing', score: 320, combo: 1, streak: 1 });
    assert.equal(await text(ui, '.hud-floor'), 'Arena');
    assert.equal(await text(ui, '.hud-line'), '320');
    await ui.feed({ screen: 'playing', floorName: 'Crypt Gate', score: 480, combo: 3, streak: 2 });
    assert.equal(await text(ui, '.hud-floor'), 'Crypt Gate');
    assert.equal(await text(ui, '.hud-line .combo'), 'x3');
    assert.equal(await text(ui, '.hud-line .streak'), 's2');
    await ui.close();
  });

  test('the crown clock counts the seconds left and says "Sudden " in sudden death', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const cases: Array<[Partial<HudState>, string | null]> = [
      [{ showClock: false, clock: 10 }, null],
      [{ showClock: true, clock: 85.2 }, '5s'],
      [{ showClock: true, clock: 93 }, '0s'],
      [{ showClock: true, clock: 75.5, sudden: true }, 'Sudden 15s'],
    ];
    for (const [patch, line] of cases) {
      await ui.feed(duel(patch));
      const clock = ui.page.locator('.hud-clock');
      if (line === null) assert.equal(await clock.count(), 0);
      else assert.equal(await clock.textContent(), line);
    }
    await ui.close();
  });

  test('hearts: one box per fighter, large pips up to 6, small beyond, faint when lost', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed(duel({ fighters: [fighter(0, { hp: 1, max: 2 }), fighter(1, { hp: 5, max: 8 })] }));
    const boxes = ui.page.locator('.hearts');
    assert.equal(await boxes.count(), 2);
    assert.equal(await boxes.nth(0).locator('.pip').count(), 2);
    assert.equal(await boxes.nth(0).locator('.pip.full').count(), 1);
    assert.equal(await boxes.nth(1).locator('.pip').count(), 8);
    assert.equal(await boxes.nth(1).locator('.pip.full').count(), 5);
    const size = (i: number) => boxes.nth(i).locator('.pip').first().evaluate((el) => el.getBoundingClientRect().width);
    assert.equal(await size(0), 12);
    assert.equal(await size(1), 8);
    const faint = await boxes.nth(1).locator('.pip:not(.full)').first().evaluate((el) => getComputedStyle(el).opacity);
    assert.equal(faint, '0.4');
    const colors = await boxes.evaluateAll((els) => els.map((el) => getComputedStyle(el.querySelector('.pip.full') as Element).backgroundColor));
    assert.match(colors[0] ?? '', /^oklch\(0\.746 0\.16 232\.66/);
    assert.match(colors[1] ?? '', /^oklch\(0\.841 0\.238 128\.85/);
    // Without fighters, player 1 from the p1 fields.
    await ui.feed({ screen: 'playing', p1hp: 3, p1max: 4, fighters: [] });
    assert.equal(await boxes.count(), 1);
    assert.equal(await boxes.first().locator('.pip.full').count(), 3);
    await ui.close();
  });

  test('bottom row: an arrow chip in the climb, kill counts in a duel to a goal', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed({ screen: 'playing', mode: 'ascent', killGoal: 0, fighters: [fighter(0, { arrow: 'frost' })] });
    assert.equal(await text(ui, '.arrow-chip-name'), 'Blue · you');
    assert.equal(await text(ui, '.arrow-chip-kind'), 'Frost');
    assert.equal(await ui.page.locator('.kill-count').count(), 0);
    await ui.feed(duel());
    assert.deepEqual(await ui.page.locator('.kill-count').allTextContents(), ['3', '7']);
    assert.equal(await ui.page.locator('.arrow-chip').count(), 0);
    await ui.close();
  });

  test('the pause button pauses; the HUD stays under the pause dialog', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed(duel());
    await ui.page.getByRole('button', { name: 'Pause' }).click();
    assert.deepEqual((await ui.calls()).slice(-1), [['pause']]);
    await ui.feed(duel({ screen: 'paused' }));
    assert.equal(await ui.page.locator('.hud').count(), 1);
    await ui.feed(duel({ screen: 'results' }));
    assert.equal(await ui.page.locator('.hud').count(), 0);
    await ui.close();
  });
});

describe('banner and kill splash', () => {
  test('the splash reads the scorer, "Kill" for one, and hides the banner until it ends', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed(duel({ banner: 'Sudden death' }));
    assert.equal(await text(ui, '.banner'), 'Sudden death');
    const splash = { id: 4, slot: 1, kills: 1, board: [{ slot: 0, kills: 0 }, { slot: 1, kills: 1 }] };
    await ui.feed(duel({ banner: 'Sudden death', deathSplash: splash }));
    assert.equal(await ui.page.locator('.banner').count(), 0);
    assert.equal(await text(ui, '.splash-name'), 'Green');
    assert.equal(await text(ui, '.splash-kills'), '1');
    assert.equal(await text(ui, '.splash-word'), 'Kill');
    assert.deepEqual(await ui.page.locator('.splash-chip').allTextContents(), ['Blue0', 'Green1']);
    assert.equal(await ui.page.locator('.splash-chip.scorer').textContent(), 'Green1');
    assert.equal(await ui.page.locator('.splash').evaluate((el) => getComputedStyle(el).pointerEvents), 'none');
    await ui.feed(duel({ banner: 'Sudden death', deathSplash: { ...splash, id: 5, slot: 0, kills: 3 } }));
    assert.equal(await text(ui, '.splash-word'), 'Kills');
    await ui.feed(duel({ banner: 'Sudden death', deathSplash: null }));
    assert.equal(await text(ui, '.banner'), 'Sudden death');
    await ui.feed(duel({ screen: 'paused', deathSplash: splash }));
    assert.equal(await ui.page.locator('.splash').count(), 0);
    await ui.close();
  });

  test('the splash fades in, out from 0.76 s, and a new id plays afresh', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const splash = { id: 1, slot: 0, kills: 2, board: [{ slot: 0, kills: 2 }] };
    await ui.feed(duel({ deathSplash: splash }));
    const animations = await ui.page.locator('.splash').evaluate((el) =>
      el.getAnimations().map((a) => {
        const t = (a.effect as KeyframeEffect).getTiming();
        return [t.delay, t.duration];
      }),
    );
    assert.deepEqual(animations, [
      [0, 90],
      [760, 140],
    ]);
    const first = await ui.page.locator('.splash').elementHandle();
    await ui.feed(duel({ deathSplash: { ...splash, id: 2 } }));
    const fresh = await ui.page.locator('.splash').evaluate((el, old) => el !== old, first);
    assert.equal(fresh, true);
    await ui.close();
  });
});

describe('pause and results', () => {
  test('pause in a designer match offers three actions; "Back to editor" returns there', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { fromEditor: true } });
    await ui.feed(duel({ screen: 'paused' }));
    const pause = ui.page.locator('[role="dialog"][aria-label="Paused"]');
    assert.deepEqual(await pause.locator('.dialog-actions button').allTextContents(), ['Resume', 'Back to editor', 'Quit to menu']);
    assert.equal(await ui.focusedText(), 'Resume');
    await ui.page.keyboard.press('ArrowDown');
    await ui.page.keyboard.press('Enter');
    await pause.getByRole('button', { name: 'Quit to menu' }).click();
    assert.deepEqual((await ui.calls()).slice(-2), [['toMenu'], ['leaveEditor']]);
    await ui.close();
  });

  test('pause elsewhere offers two; Escape, Start and the backdrop resume', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.plugPad(true);
    await ui.feed(duel({ screen: 'paused' }));
    const pause = ui.page.locator('[role="dialog"][aria-label="Paused"]');
    assert.deepEqual(await pause.locator('.dialog-actions button').allTextContents(), ['Resume', 'Quit to menu']);
    await ui.page.keyboard.press('ArrowUp'); // wraps to "Quit to menu"
    assert.equal(await ui.focusedText(), 'Quit to menu');
    await ui.page.keyboard.press('Escape');
    await tapPad(ui, PadStart);
    await ui.page.mouse.click(8, 400);
    await tapPad(ui, PadA);
    assert.deepEqual(
      (await ui.calls()).filter((call) => call[0] !== 'setPolledPads'),
      [['resume'], ['resume'], ['resume'], ['toMenu']],
    );
    await ui.close();
  });

  test('online rooms: a leaver\'s banner in its colour, a watcher\'s line without a pause button, leavers in the results', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const four = [fighter(0), fighter(1), fighter(2, { left: true }), fighter(3)];
    const online = { mode: 'duel-online', netRole: 'guest', killGoal: 5, fighters: four } as const;
    await ui.feed(duel({ ...online, banner: 'P3 left', bannerSlot: 2 }));
    const banner = ui.page.locator('.banner');
    assert.equal(await banner.textContent(), 'P3 left');
    const colourOf = (hex: string) =>
      ui.page.evaluate((c) => {
        const probe = document.createElement('span');
        probe.style.color = c;
        document.body.append(probe);
        const rgb = getComputedStyle(probe).color;
        probe.remove();
        return rgb;
      }, hex);
    assert.equal(await banner.evaluate((el) => getComputedStyle(el).color), await colourOf(PlayerColors[2]!.hex));
    if (process.env.BELVANE_SHOTS) await ui.page.screenshot({ path: `${process.env.BELVANE_SHOTS}/left-banner.png` });
    assert.equal(await ui.page.locator('.hud-watching').count(), 0);
    assert.equal(await ui.page.locator('.pause-button').count(), 1);
    await ui.feed(duel({ ...online, netWatching: true, fighters: four.map((f) => ({ ...f, you: false })) }));
    assert.equal(await text(ui, '.hud-watching'), 'Watching — you play the next one');
    assert.equal(await ui.page.locator('.pause-button').count(), 0, 'a watcher has no controls');
    if (process.env.BELVANE_SHOTS) await ui.page.screenshot({ path: `${process.env.BELVANE_SHOTS}/watching.png` });
    await ui.feed(duel({ ...online, screen: 'results', result: 'Green wins', resultKey: 'p1', netHostLeft: true }));
    assert.deepEqual(await ui.page.locator('.result-left span').allTextContents(), ['P3 left']);
    assert.deepEqual(await ui.page.locator('.dialog-actions button').allTextContents(), ['Back to menu']);
    if (process.env.BELVANE_SHOTS) await ui.page.screenshot({ path: `${process.env.BELVANE_SHOTS}/results-left.png` });
    await ui.close();
  });

  test('results: title, body and actions per outcome; the backdrop does nothing', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const results = ui.page.locator('[role="dialog"][aria-label="Results"]');
    await ui.feed({ screen: 'results', mode: 'ascent', resultKey: 'fell', result: 'You fell', score: 900, best: 1200, floor: 2 });
    assert.equal(await results.locator('.dialog-title').textContent(), 'You fell');
    assert.equal(await results.locator('.dialog-text').textContent(), 'Score 900 · Best 1200 · Floor 2');
    assert.deepEqual(await results.locator('.dialog-actions button').allTextContents(), ['Respawn', 'Retry floor', 'Menu']);
    await ui.page.mouse.click(8, 400);
    await ui.page.keyboard.press('Enter');
    await ui.feed({ screen: 'results', mode: 'duel-ai', resultKey: 'win', result: '', score: 0, best: 1200 });
    assert.equal(await results.locator('.dialog-title').textContent(), 'Done');
    assert.deepEqual(await results.locator('.dialog-actions button').allTextContents(), ['Rematch', 'Menu']);
    await ui.feed({ screen: 'results', mode: 'ascent', resultKey: 'clear', result: 'Tower cleared' });
    assert.deepEqual(await results.locator('.dialog-actions button').allTextContents(), ['Retry', 'Menu']);
    await ui.page.keyboard.press('Escape');
    assert.deepEqual(await ui.calls(), [['respawnHere'], ['toMenu']]);
    await ui.close();
  });
});

describe('touch controls', () => {
  test('touch controls on a phone either way up and on narrow pages; the turn hint only upright', async () => {
    const cases: Array<{ name: string; width: number; height: number; touch: boolean; controls: boolean; hint: boolean }> = [
      { name: 'phone upright', width: 390, height: 844, touch: true, controls: true, hint: true },
      { name: 'phone sideways', width: 844, height: 390, touch: true, controls: true, hint: false },
      { name: 'desktop', width: 1280, height: 720, touch: false, controls: false, hint: false },
      { name: 'desktop 800 wide', width: 800, height: 600, touch: false, controls: false, hint: false },
      { name: 'narrow desktop window', width: 600, height: 800, touch: false, controls: true, hint: false },
    ];
    for (const c of cases) {
      const ui = await openUi(session.browser, { viewport: { width: c.width, height: c.height }, touch: c.touch });
      await ui.fake();
      await ui.feed(duel({ banner: 'Sudden death — the floor is shrinking' }));
      assert.equal(await ui.page.locator('.touch').count(), c.controls ? 1 : 0, `${c.name}: controls`);
      assert.equal(await ui.page.locator('.turn-hint').count(), c.hint ? 1 : 0, `${c.name}: hint`);
      if (c.hint) {
        await ui.page.getByRole('button', { name: 'Dismiss' }).tap();
        assert.equal(await ui.page.locator('.turn-hint').count(), 0, `${c.name}: dismissed`);
        await ui.feed(duel({ screen: 'paused' }));
        await ui.feed(duel());
        assert.equal(await ui.page.locator('.turn-hint').count(), 0, `${c.name}: stays dismissed`);
      }
      await ui.close();
    }
  });

  test('below 640 pixels the stick and buttons write the touch record', async () => {
    const ui = await openUi(session.browser, { viewport: { width: 390, height: 844 } });
    await ui.fake();
    await ui.feed({ screen: 'menu' });
    assert.equal(await ui.page.locator('.touch').count(), 0, 'only while playing');
    await ui.feed(duel());
    const stick = ui.page.locator('[data-touch="stick"]');
    const box = await stick.boundingBox();
    assert.ok(box);
    const touches = async () =>
      (await ui.calls()).filter((call) => call[0] === 'setTouch').map((call) => call[1] as Record<string, unknown>);
    await ui.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await ui.page.mouse.down();
    await ui.page.mouse.move(box.x + box.width, box.y + box.height / 4);
    const knob = await ui.page.locator('.knob').evaluate((el) => el.style.transform);
    assert.equal(knob, 'translate(28px, -14px)');
    await ui.page.mouse.move(box.x + box.width + 80, box.y); // beyond the edge: clamped
    await ui.page.mouse.up();
    const moves = (await touches()).map((t) => t['moveX']);
    assert.deepEqual(moves, [0, 1, 1, 0]);
    // The whole position goes along as well, for the core to aim with.
    const positions = (await touches()).map((t) => [t['stickX'], t['stickY']]);
    assert.deepEqual(positions, [
      [0, 0],
      [1, -0.5],
      [1, -1],
      [0, 0],
    ]);
    assert.equal(await ui.page.locator('.knob').evaluate((el) => el.style.transform), 'translate(0px, 0px)');
    await ui.clearCalls();
    for (const key of ['dodge', 'jump', 'shoot']) {
      const button = ui.page.locator(`[data-touch="${key}"]`);
      await button.hover();
      await ui.page.mouse.down();
      await ui.page.mouse.up();
    }
    const flags = (await touches()).map((t) => [t['dodge'], t['jump'], t['shoot']]);
    assert.deepEqual(flags, [
      [true, false, false],
      [false, false, false],
      [false, true, false],
      [false, false, false],
      [false, false, true],
      [false, false, false],
    ]);
    assert.deepEqual(await ui.page.locator('.touch-button').allTextContents(), ['Dodge', 'Jump', 'Shoot']);
    await ui.close();
  });

  test('controls that leave the screen while held release the touch record', async () => {
    const ui = await openUi(session.browser, { viewport: { width: 390, height: 844 } });
    await ui.fake();
    await ui.feed(duel());
    await ui.page.locator('[data-touch="jump"]').hover();
    await ui.page.mouse.down();
    await ui.feed(duel({ screen: 'paused' }));
    const last = (await ui.calls()).filter((call) => call[0] === 'setTouch').at(-1);
    assert.deepEqual(last, ['setTouch', { moveX: 0, jump: false, shoot: false, dodge: false, drop: false, aimX: 0, aimY: 0, stickX: 0, stickY: 0 }]);
    await ui.close();
  });
});
