// The level designer in the real page against the real host: an arena drawn with the mouse,
// saved, found again after a reload in the designer and the map picker, played as a duel and
// as a hunt with the way back from pause and results, a broken paste, a delete, and the
// upright phone layout driven by touch.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import { openUi, PadB, PadStart, tapPad } from '../ui/ui-page';
import {
  busyArenaText,
  click,
  designerState,
  drag,
  frames,
  openDesigner,
  pagePoint,
  waitForArenaInStage,
  waitForGame,
  waitForScreen,
} from './designer-page';

const session = hostAndBrowser();

const button = (page: Page, text: string) => page.locator('.designer button', { hasText: text }).first();
const statusLine = (page: Page) => page.locator('.status-line');

async function waitForStatus(page: Page, text: string): Promise<void> {
  await page.waitForFunction((t) => document.querySelector('.status-line')?.textContent?.includes(t), text);
}

describe('designer with the mouse', () => {
  test('draw, save, reload, find, play as duel and hunt, come back, paste, delete', async () => {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(`${origin}/`);
    await waitForGame(page);
    await openDesigner(page);
    assert.equal((await designerState(page)).stats.plats, 3, 'the blank arena');

    // Bricks, a ledge and a pit.
    await drag(page, [160, 200], [264, 232]);
    await drag(page, [480, 120], [560, 144]);
    await button(page, 'Wood').click();
    await drag(page, [320, 320], [440, 328]);
    await button(page, 'Pit').click();
    await drag(page, [600, 400], [680, 440]);
    // Four spawn points.
    await button(page, 'Spawn').click();
    const spawns: Array<[string, number, number]> = [
      ['P1', 176, 160],
      ['P2', 640, 160],
      ['P3', 360, 272],
      ['P4', 520, 272],
    ];
    for (const [slot, x, y] of spawns) {
      await page.locator('.slot-row button', { hasText: slot }).click();
      await click(page, [x, y]);
    }
    // Enemies in two waves.
    await button(page, 'Enemy').click();
    await click(page, [296, 96]);
    await page.locator('.wave-row button', { hasText: '2' }).click();
    await page.locator('.kind-grid button', { hasText: 'Bat' }).click();
    await click(page, [424, 96]);

    let state = await designerState(page);
    const drawn = JSON.parse(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard()));
    assert.deepEqual(state.stats, { plats: 6, pits: 1, enemies: 2, waves: 2 }, JSON.stringify(drawn.platforms));
    assert.deepEqual(drawn.platforms.slice(3), [
      { x: 160, y: 200, w: 104, h: 32, oneWay: false, theme: 0, kind: 'brick', trap: null },
      { x: 480, y: 120, w: 80, h: 24, oneWay: false, theme: 0, kind: 'brick', trap: null },
      { x: 320, y: 320, w: 120, h: 16, oneWay: true, theme: 0, kind: 'wood', trap: null },
    ]);
    assert.deepEqual(drawn.pits, [{ x: 600, y: 400, w: 80, h: 40 }]);
    assert.deepEqual(
      [drawn.p1, drawn.p2, drawn.p3, drawn.p4],
      spawns.map(([, x, y]) => ({ x, y })),
    );
    assert.deepEqual(drawn.waves, [[{ kind: 'slime', x: 296, y: 96 }], [{ kind: 'bat', x: 424, y: 96 }]]);
    assert.deepEqual(state.issues, []);
    assert.equal(await page.locator('.issue.ready').textContent(), 'Ready to play');

    // Name and save.
    await page.locator('[aria-label="Arena name"]').fill('E2E Keep');
    await page.locator('[aria-label="Save arena"]').click();
    await waitForStatus(page, ' · saved');
    assert.equal(await page.locator('.arena-saved .arena-row').textContent(), 'E2E Keep');

    // Reload: the designer's list and the duel map picker both offer it.
    await page.reload();
    await waitForGame(page);
    await openDesigner(page);
    await page.locator('.arena-saved .arena-row', { hasText: 'E2E Keep' }).waitFor();
    await button(page, 'Menu').click();
    await waitForScreen(page, 'menu');
    await page.locator('.menu-item', { hasText: 'Local duel' }).click();
    await page.locator('[role="dialog"] .row-label', { hasText: 'E2E Keep' }).waitFor();
    await page.keyboard.press('Escape');
    await page.waitForSelector('[role="dialog"]', { state: 'detached' });

    await openDesigner(page);
    await page.locator('.arena-saved .arena-row', { hasText: 'E2E Keep' }).click();
    state = await designerState(page);
    assert.equal(state.name, 'E2E Keep');
    assert.deepEqual(state.stats, { plats: 6, pits: 1, enemies: 2, waves: 2 });
    assert.equal(await page.locator('[aria-label="Arena name"]').inputValue(), 'E2E Keep');

    // A duel on it, and back from the pause dialog.
    await button(page, 'Duel').click();
    await waitForScreen(page, 'playing');
    let hud = await page.evaluate(() => window.belvane!.test.hud());
    assert.equal(hud.mode, 'duel-local');
    assert.equal(hud.floorName, 'E2E Keep');
    await page.locator('[aria-label="Pause"]').click();
    const pauseActions = await page.locator('[role="dialog"] .button').allTextContents();
    assert.deepEqual(pauseActions, ['Resume', 'Back to editor', 'Quit to menu']);
    await page.locator('[role="dialog"] .button', { hasText: 'Back to editor' }).click();
    await waitForScreen(page, 'editor');
    await page.waitForSelector('.designer');
    assert.equal((await designerState(page)).name, 'E2E Keep');

    // A hunt on it; the results' "Retry floor" replays it and "Menu" comes back here.
    await button(page, 'Hunt').click();
    await waitForScreen(page, 'playing');
    hud = await page.evaluate(() => window.belvane!.test.hud());
    assert.equal(hud.mode, 'ascent');
    assert.equal(hud.floorName, 'E2E Keep');
    await page.evaluate(() => window.belvane!.die());
    await waitForScreen(page, 'results');
    await page.locator('[role="dialog"] .button', { hasText: 'Retry floor' }).click();
    await waitForScreen(page, 'playing');
    assert.equal((await page.evaluate(() => window.belvane!.test.hud())).floorName, 'E2E Keep');
    await page.evaluate(() => window.belvane!.die());
    await waitForScreen(page, 'results');
    await page.locator('[role="dialog"] .button', { hasText: 'Menu' }).click();
    await waitForScreen(page, 'editor');
    await page.waitForSelector('.designer');

    // A broken paste changes nothing; an arena text pastes.
    const before = await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard());
    await page.evaluate(() => navigator.clipboard.writeText('{"name": "no arena", "platforms": 7}'));
    await button(page, 'Paste').click();
    await waitForStatus(page, 'Paste failed');
    assert.equal(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard()), before);
    await page.evaluate((text) => navigator.clipboard.writeText(text), busyArenaText());
    await button(page, 'Paste').click();
    await waitForStatus(page, 'Pasted arena');
    await page.waitForFunction(
      () => (document.querySelector('[aria-label="Arena name"]') as HTMLInputElement).value === 'Busy Bastion',
    );
    // Copy puts the arena text on the clipboard.
    await button(page, 'Copy').click();
    await waitForStatus(page, 'Copied JSON');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(JSON.parse(copied).name, 'Busy Bastion');

    // Delete the stored map.
    await page.locator('[aria-label="Delete E2E Keep"]').click();
    await page.locator('.dnote', { hasText: 'Nothing saved yet. Draw, then tap Save.' }).waitFor();
    assert.equal(await page.locator('.arena-saved').count(), 0);

    // Escape leaves the designer.
    await page.locator('.designer-status').click({ force: true, position: { x: 2, y: 2 } });
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'menu');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('designer on an upright phone', () => {
  test('the panels leave the arena band free and a touch drag draws a ledge', async () => {
    const context = await session.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true });
    const page = await context.newPage();
    await page.goto(`${origin}/`);
    await waitForGame(page);
    await page.locator('.menu-item', { hasText: 'Level designer' }).tap();
    await page.waitForSelector('.designer');
    // The arena's place is the core's, drawn a frame or more after the panel has laid out.
    await waitForArenaInStage(page);

    const top = await pagePoint(page, 0, 0);
    const bottom = await pagePoint(page, 960, 540);
    const box = async (selector: string) => (await page.locator(selector).boundingBox())!;
    for (const selector of ['.designer-top', '.designer-side']) {
      const b = await box(selector);
      assert.ok(b.y + b.height <= top.y + 1, `${selector} ends above the arena (${b.y + b.height} > ${top.y})`);
    }
    for (const selector of ['.designer-tools', '.designer-status']) {
      const b = await box(selector);
      assert.ok(b.y >= bottom.y - 1, `${selector} starts below the arena (${b.y} < ${bottom.y})`);
      assert.ok(b.y + b.height <= 844 + 1, `${selector} fits on the screen`);
    }
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll('.designer-top button, .designer-tools button, .designer-top input')]
        .map((el) => el.getBoundingClientRect())
        .filter((r) => r.left < 0 || r.right > 390 || r.height < 28).length,
    );
    assert.equal(outside, 0, 'every control is on screen and tall enough to tap');

    await page.locator('.designer button', { hasText: 'Wood' }).tap();
    assert.equal((await designerState(page)).tool, 'wood');
    const from = await pagePoint(page, 200, 200);
    const to = await pagePoint(page, 328, 216);
    const cdp = await context.newCDPSession(page);
    const touch = (type: 'touchStart' | 'touchMove' | 'touchEnd', p: { x: number; y: number } | null) =>
      cdp.send('Input.dispatchTouchEvent', {
        type,
        touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [],
      });
    await touch('touchStart', from);
    await frames(page, 2);
    for (let i = 1; i <= 4; i++) {
      await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / 4, y: from.y + ((to.y - from.y) * i) / 4 });
      await frames(page, 1);
    }
    await touch('touchEnd', null);
    await frames(page, 2);
    const state = await designerState(page);
    assert.equal(state.stats.plats, 4);
    assert.deepEqual(state.plat, { kind: 'wood', w: 128, h: 16, trap: null });
    await context.close();
  });
});

describe('designer keys and pad', () => {
  test('a shortcut is a press when its keys go down and up in one task, or across a frame', async () => {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    await page.goto(`${origin}/`);
    await waitForGame(page);
    await openDesigner(page);
    await drag(page, [160, 200], [264, 232]);
    await drag(page, [480, 120], [560, 144]);
    const platforms = (count: number) =>
      page.waitForFunction((n) => window.belvane!.test.shell().designer.state().stats.plats === n, count, { timeout: 5000 });
    await platforms(5);
    // Key events as the page's listeners get them, every one inside one task.
    const send = (events: Array<[string, string]>) =>
      page.evaluate((list) => {
        for (const [type, code] of list) window.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
      }, events);
    const tap = (codes: string[]): Array<[string, string]> => [
      ...codes.map((code): [string, string] => ['keydown', code]),
      ...[...codes].reverse().map((code): [string, string] => ['keyup', code]),
    ];
    await send(tap(['ControlLeft', 'KeyZ']));
    await platforms(4);
    await send(tap(['ControlLeft', 'ShiftLeft', 'KeyZ']));
    await platforms(5);
    // The modifiers down in one frame, the letter down and everything up before the next.
    await send([['keydown', 'ControlLeft']]);
    await frames(page, 2);
    await send([...tap(['KeyZ']), ['keyup', 'ControlLeft']]);
    await platforms(4);
    await context.close();
  });

  test('pad Start plays the arena at once as a local duel, B leaves; Escape leaves too', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.feed({ screen: 'editor' });
    await ui.page.waitForSelector('.designer');
    await ui.plugPad(true);
    await ui.clearCalls();
    await tapPad(ui, PadStart);
    await tapPad(ui, PadB);
    await ui.page.keyboard.press('Escape');
    const calls = (await ui.calls()).filter(([name]) => !name.startsWith('setPolledPads'));
    assert.deepEqual(calls, [['playCustom', 'duel-local'], ['leaveEditor'], ['leaveEditor']]);
    await ui.close();
  });
});
