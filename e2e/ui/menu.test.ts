// The main menu driven by mouse, keyboard and a simulated gamepad.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import { openUi, PadA, PadLB, PadRB, tapPad } from './ui-page';

const session = hostAndBrowser();

describe('menu items and focus', () => {
  test('eight items without a stored climb; up from "Ascent" wraps to "How to play"', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const labels = await ui.page.locator('.menu-item .row-label').allTextContents();
    assert.deepEqual(labels, [
      'Ascent',
      'Local duel',
      'Versus AI',
      'Host online',
      'Join a friend',
      'Options',
      'Level designer',
      'How to play',
    ]);
    assert.equal(await ui.focusedText(), 'Ascent');
    await ui.page.keyboard.press('ArrowUp');
    assert.equal(await ui.focusedText(), 'How to play');
    await ui.page.keyboard.press('KeyS');
    assert.equal(await ui.focusedText(), 'Ascent');
    await ui.close();
  });

  test('with a stored climb "Continue" is second, and Enter on it resumes the climb', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { canContinue: true } });
    await ui.feed({}); // redraw with the new shell
    assert.equal(await ui.page.locator('.menu-item').count(), 9);
    assert.equal(await ui.page.locator('.menu-item').nth(1).locator('.row-label').textContent(), 'Continue');
    await ui.page.keyboard.press('ArrowUp');
    assert.equal(await ui.focusedText(), 'How to play');
    await ui.page.keyboard.press('ArrowDown');
    await ui.page.keyboard.press('ArrowDown');
    await ui.clearCalls();
    await ui.page.keyboard.press('Enter');
    assert.deepEqual(await ui.calls(), [['unlock'], ['play', 'ascent', true]]);
    await ui.close();
  });

  test('hovering focuses a row and clicking performs it', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.page.locator('[data-id="options"]').hover();
    assert.equal(await ui.focusedText(), 'Options');
    await ui.page.locator('[data-id="editor"]').click();
    assert.deepEqual((await ui.calls()).slice(-2), [['unlock'], ['openEditor']]);
    await ui.close();
  });
});

describe('settings on the menu', () => {
  test('difficulty: arrow keys, bumpers and the slider, within 1…10', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const value = ui.page.locator('.difficulty-value');
    await ui.page.keyboard.press('ArrowRight');
    await ui.page.keyboard.press('KeyD');
    assert.equal(await value.textContent(), '6');
    await ui.page.keyboard.press('ArrowLeft');
    assert.equal(await value.textContent(), '5');
    await ui.plugPad(true);
    await tapPad(ui, PadRB);
    await tapPad(ui, PadRB);
    await tapPad(ui, PadLB);
    assert.equal(await value.textContent(), '6');
    await ui.page.locator('.slider').fill('10');
    await ui.page.keyboard.press('ArrowRight'); // already at the top: no call
    assert.equal(await value.textContent(), '10');
    const set = (await ui.calls()).filter((call) => call[0] === 'setDifficulty').map((call) => call[1]);
    assert.deepEqual(set, [5, 6, 5, 6, 7, 6, 10]);
    await ui.close();
  });

  test('music and shake buttons flip their settings and their labels', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { settings: { music: true, sfx: true, shake: false } } });
    await ui.feed({});
    await ui.page.locator('[aria-label="Mute music"]').click();
    await ui.page.waitForSelector('[aria-label="Unmute music"]');
    const shake = ui.page.locator('[aria-label="Toggle screen shake"]');
    assert.equal(await shake.getAttribute('aria-pressed'), 'false');
    await shake.click();
    assert.equal(await shake.getAttribute('aria-pressed'), 'true');
    assert.deepEqual(await ui.calls(), [['unlock'], ['setSetting', 'music', false], ['setSetting', 'shake', true]]);
    await ui.close();
  });

  test('the pad chip counts the larger of the HUD pads and the polled pads', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    const chip = ui.page.locator('.menu .chip');
    assert.equal(await chip.textContent(), '0 pads');
    await ui.plugPad(true);
    await ui.page.waitForFunction(() => document.querySelector('.menu .chip')?.textContent === '1 pad');
    assert.deepEqual((await ui.calls()).filter((call) => call[0] === 'setPolledPads'), [['setPolledPads', 1]]);
    await ui.feed({ pads: 3 });
    assert.equal(await chip.textContent(), '3 pads');
    await ui.close();
  });
});

describe('gamepad navigation', () => {
  test('holding the stick down moves at once and keeps repeating until released', async () => {
    // The exact 0.28-s and 0.14-s timing is covered by the pad-nav unit tests.
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.plugPad(true);
    const focusIndex = () =>
      ui.page.evaluate(() => [...document.querySelectorAll('.menu-item')].findIndex((el) => el.classList.contains('focused')));
    await ui.padAxes([0, 1, 0, 0]);
    await ui.page.waitForFunction(() => document.querySelectorAll('.menu-item')[1]?.classList.contains('focused'));
    await ui.page.waitForTimeout(750);
    await ui.padAxes([0, 0, 0, 0]);
    await ui.page.waitForTimeout(100);
    const moved = await focusIndex();
    assert.ok(moved >= 3 && moved <= 7, `moved to ${moved}`);
    await ui.page.waitForTimeout(400);
    assert.equal(await focusIndex(), moved, 'no move after release');
    await ui.close();
  });

  test('A confirms the focused item once per press', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.plugPad(true);
    await ui.page.locator('[data-id="how"]').hover();
    await ui.clearCalls();
    await ui.padButtons({ [PadA]: true });
    await ui.page.waitForTimeout(200);
    await ui.padButtons({ [PadA]: false });
    assert.deepEqual(await ui.calls(), [['unlock'], ['setScreen', 'how']]);
    await ui.close();
  });
});
