// The main menu driven by mouse, keyboard and a simulated gamepad.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { frames } from '../game/game-page';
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
    // How soon and how often it repeats is pinned by the pad-nav unit tests, in frame time;
    // here only that the page's polling repeats while held and stops at the release.
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.plugPad(true);
    const focusIndex = () =>
      ui.page.evaluate(() => [...document.querySelectorAll('.menu-item')].findIndex((el) => el.classList.contains('focused')));
    const focused = (index: number) =>
      ui.page.waitForFunction((i) => document.querySelectorAll('.menu-item')[i]?.classList.contains('focused'), index);
    await ui.padAxes([0, 1, 0, 0]);
    await focused(1); // at once
    await focused(3); // and again, and again, while held
    await ui.padAxes([0, 0, 0, 0]);
    await frames(ui.page, 2);
    const stopped = await focusIndex();
    await frames(ui.page, 40); // longer than the wait before a repeat, at any frame rate
    assert.equal(await focusIndex(), stopped, 'no move after release');
    await ui.close();
  });

  test('A confirms the focused item once per press', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.plugPad(true);
    await ui.page.locator('[data-id="how"]').hover();
    await ui.clearCalls();
    await ui.padButtons({ [PadA]: true });
    await frames(ui.page, 12); // held over many polls
    await ui.padButtons({ [PadA]: false });
    assert.deepEqual(await ui.calls(), [['unlock'], ['setScreen', 'how']]);
    await ui.close();
  });
});
