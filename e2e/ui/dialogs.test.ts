// The menu's dialogs: map, AI-count and kill-goal pickers and the join dialog, with their focus
// rules, back paths, backdrop and transitions.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import type { MapChoice } from '../../client/shell-api';
import { hostAndBrowser } from '../harness';
import { openUi, PadB, tapPad, type UiPage } from './ui-page';

const session = hostAndBrowser();

const row = (id: string, name: string, group: string, blurb: string) => ({ id, name, group, blurb }) as MapChoice;
const duel = [
  row('duel', 'Crystal', 'start', 'The vault. Default arena.'),
  row('random', 'Shuffle', 'start', 'A random arena.'),
  row('floor-2', 'Moss', 'official', 'Official floor'),
  row('floor-3', 'Ember', 'official', 'Pits wrap you back in'),
  row('floor-4', 'Storm', 'official', 'Official floor'),
  row('map-1', '<img src=x onerror="window.injected=1">', 'yours', 'Your design'),
];
const ascent = [
  row('tour', 'The climb', 'start', 'Five arenas. Clear every wave.'),
  row('random', 'Shuffle', 'start', 'A random official floor.'),
  row('floor-1', 'Crypt', 'official', 'Official floor'),
];

const dialog = (ui: UiPage, label: string) => ui.page.locator(`[role="dialog"][aria-label="${label}"]:not(.leaving)`);

describe('map picker', () => {
  test('a duel picker starts on the current map and shows data names as text', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { playMapId: 'floor-3' }, maps: { duel, ascent } });
    await ui.page.locator('[data-id="duel-local"]').click();
    const picker = dialog(ui, 'Arena');
    await picker.waitFor();
    assert.equal(await picker.locator('.dialog-title').textContent(), 'Where do you fight?');
    assert.deepEqual(await picker.locator('.group-title').allTextContents(), ['Play', 'Official', 'Yours']);
    assert.equal(await ui.focusedText(), 'Ember');
    assert.equal(await picker.locator('[data-id="map-1"] .row-label').textContent(), duel[5]?.name);
    assert.equal(await picker.locator('img').count(), 0);
    assert.equal(await ui.page.evaluate(() => (window as { injected?: number }).injected), undefined);
    await ui.close();
  });

  test('the climb picker without stored maps offers the designer', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { playMapId: 'duel' }, maps: { duel, ascent } });
    await ui.page.locator('[data-id="ascent"]').click();
    const picker = dialog(ui, 'Arena');
    await picker.waitFor();
    assert.equal(await picker.locator('.dialog-title').textContent(), 'Where do you climb?');
    assert.equal(await ui.focusedText(), 'The climb', 'falls back to the default map');
    assert.equal(await picker.locator('.empty-note span').textContent(), 'No custom arenas yet.');
    await ui.clearCalls();
    await picker.getByRole('button', { name: 'Open level designer' }).click();
    assert.deepEqual(await ui.calls(), [['unlock'], ['openEditor']]);
    await dialog(ui, 'Arena').waitFor({ state: 'detached' });
    await ui.close();
  });

  test('climb: taking a floor by keyboard plays it at once', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ maps: { duel, ascent } });
    await ui.page.keyboard.press('Enter');
    await dialog(ui, 'Arena').waitFor();
    await ui.page.keyboard.press('ArrowUp'); // wraps to the last row
    await ui.clearCalls();
    await ui.page.keyboard.press('Space');
    assert.deepEqual(await ui.calls(), [['play', 'ascent', false, 'floor-1']]);
    await ui.close();
  });
});

describe('versus AI and kill goal', () => {
  test('map → AI count → kill goal, focused on the stored choices, then play', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { lastAiCount: 2, lastKillGoal: 25 }, maps: { duel, ascent } });
    await ui.page.locator('[data-id="duel-ai"]').click();
    await dialog(ui, 'Arena').locator('[data-id="floor-2"]').click();
    await dialog(ui, 'Versus AI').waitFor();
    assert.equal(await ui.focusedText(), '2 AI');
    await ui.page.keyboard.press('ArrowDown');
    await ui.page.keyboard.press('Enter');
    await dialog(ui, 'Match').waitFor();
    assert.equal(await ui.focusedText(), '25 kills');
    assert.deepEqual(
      await dialog(ui, 'Match').locator('.row-blurb').allTextContents(),
      ['Quick skirmish', 'Standard duel', 'Long fight', 'War of attrition'],
    );
    await ui.page.keyboard.press('ArrowDown');
    await ui.page.keyboard.press('Enter');
    assert.deepEqual((await ui.calls()).slice(-3), [
      ['setAiCount', 1],
      ['setKillGoal', 5],
      ['play', 'duel-ai', false, 'floor-2'],
    ]);
    await ui.close();
  });

  test('back paths: kill goal → AI count → map with the chosen map focused → closed', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ info: { lastAiCount: 1 }, maps: { duel, ascent } });
    await ui.plugPad(true);
    await ui.page.locator('[data-id="duel-ai"]').click();
    await dialog(ui, 'Arena').locator('[data-id="floor-4"]').click();
    await dialog(ui, 'Versus AI').locator('[data-id="2"]').click();
    await dialog(ui, 'Match').waitFor();
    await ui.page.keyboard.press('Escape');
    await dialog(ui, 'Versus AI').waitFor();
    assert.equal(await ui.focusedText(), '1 AI', 'the stored count');
    await tapPad(ui, PadB);
    await dialog(ui, 'Arena').waitFor();
    assert.equal(await ui.focusedText(), 'Storm');
    await dialog(ui, 'Arena').getByRole('button', { name: 'Back', exact: true }).click();
    await dialog(ui, 'Arena').waitFor({ state: 'detached' });
    assert.deepEqual((await ui.calls()).filter((call) => call[0] === 'play'), []);
    await ui.close();
  });

  test('host online: the kill goal hosts the chosen map; a backdrop click goes back', async () => {
    const ui = await openUi(session.browser);
    await ui.fake({ maps: { duel, ascent } });
    await ui.page.locator('[data-id="duel-online"]').click();
    await dialog(ui, 'Arena').locator('[data-id="random"]').click();
    await dialog(ui, 'Match').waitFor();
    await ui.page.mouse.click(20, 20); // the backdrop
    await dialog(ui, 'Arena').waitFor();
    await dialog(ui, 'Arena').locator('[data-id="random"]').click();
    await dialog(ui, 'Match').locator('[data-id="15"]').click();
    assert.deepEqual((await ui.calls()).slice(-2), [
      ['setKillGoal', 15],
      ['hostOnline', 'random', 15],
    ]);
    await ui.close();
  });
});

describe('join dialog', () => {
  test('keeps digits only, counts what is missing, and joins with Enter', async () => {
    const ui = await openUi(session.browser);
    await ui.fake();
    await ui.page.locator('[data-id="join"]').click();
    const join = dialog(ui, 'Join a friend');
    await join.waitFor();
    const field = join.getByLabel('Join code');
    assert.equal(await field.evaluate((el) => el === document.activeElement), true, 'the field has the focus');
    const line = join.locator('.code-line');
    const button = join.getByRole('button', { name: 'Join match' });
    assert.equal(await line.textContent(), '5 digits left');
    assert.equal(await join.locator('.code-box.next').textContent(), '·');
    await field.pressSequentially('12x3');
    assert.equal(await field.inputValue(), '123');
    await field.pressSequentially('4');
    assert.equal(await line.textContent(), '1 digit left');
    assert.equal(await button.isDisabled(), true);
    await ui.page.keyboard.press('Enter');
    assert.deepEqual((await ui.calls()).filter((call) => call[0] === 'joinOnline'), []);
    await field.pressSequentially('56');
    assert.equal(await field.inputValue(), '12345');
    assert.equal(await line.textContent(), 'Ready to join');
    assert.deepEqual(await join.locator('.code-box.filled').allTextContents(), ['1', '2', '3', '4', '5']);
    await ui.page.keyboard.press('Enter');
    assert.deepEqual((await ui.calls()).slice(-1), [['joinOnline', '12345']]);
    await dialog(ui, 'Join a friend').waitFor({ state: 'detached' });
    await ui.close();
  });

  test('Escape closes it with the card leaving over 0.15 s, or at once under reduced motion', async () => {
    for (const reducedMotion of [false, true]) {
      const ui = await openUi(session.browser, { reducedMotion });
      await ui.fake();
      await ui.page.locator('[data-id="join"]').click();
      await dialog(ui, 'Join a friend').waitFor();
      // Close and look at the card within the same task, before its leave can end.
      const leave = await ui.page.evaluate(async () => {
        window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Escape', key: 'Escape', bubbles: true }));
        await Promise.resolve();
        const card = document.querySelector('[role="dialog"].leaving .card');
        return card?.getAnimations().map((a) => [(a as CSSAnimation).animationName, (a.effect as KeyframeEffect).getTiming().duration]);
      });
      assert.deepEqual(leave, reducedMotion ? [] : [['card-out', 150]]);
      await ui.page.locator('[role="dialog"]').waitFor({ state: 'detached' });
      const duration = await ui.page
        .locator('[data-id="ascent"]')
        .evaluate((el) => getComputedStyle(el).transitionDuration.split(',')[0]);
      assert.equal(duration === '0s', reducedMotion);
      await ui.close();
    }
  });
});
