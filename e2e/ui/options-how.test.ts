// Options with the twenty mutators, and how to play.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { ShellCall } from '../../client/ui/test-hook';
import { hostAndBrowser } from '../harness';
import { openUi, PadA, PadB, PadDown, PadUp, tapPad } from './ui-page';

const session = hostAndBrowser();

test('options list the twenty mutators in order with their on/off badges', async () => {
  const ui = await openUi(session.browser);
  await ui.fake({ info: { rules: { storm: true, phoenix: true } } });
  await ui.feed({ screen: 'options' });
  const options = ui.page.locator('[role="dialog"][aria-label="Options"]');
  const names = await options.locator('.mutator-name').allTextContents();
  assert.equal(names.length, 20);
  assert.equal(names[0], 'Sudden-death crown');
  assert.equal(names[19], 'Phoenix');
  const on = await options.locator('.mutator.on .mutator-name').allTextContents();
  assert.deepEqual(on, ['Arrow storm', 'Phoenix']);
  assert.deepEqual(await options.locator('.mutator.on .badge').allTextContents(), ['On', 'On']);
  assert.equal(await ui.focusedText(), 'Sudden-death crown');
  await ui.close();
});

test('options focus reaches every entry by keyboard and pad, wraps, and confirm flips the focused one', async () => {
  const ui = await openUi(session.browser);
  await ui.fake();
  await ui.plugPad(true);
  await ui.feed({ screen: 'options' });
  // From the first mutator upwards over the entries below the list and back down: each press,
  // the entry it leaves focused, and the call it makes.
  type Press = string | number; // a key, or a pad button
  const steps: [Press, string, ShellCall?][] = [
    ['ArrowUp', 'Controls'],
    ['ArrowUp', 'None'],
    ['ArrowUp', 'Enable all'],
    ['Enter', 'Enable all', ['setRulesAll', true]],
    // The fake shell pushes no record: the colour entries keep their labels and make their calls.
    [PadUp, 'Shape marks: Off'],
    [PadA, 'Shape marks: Off', ['setSetting', 'shapeMarks', true]],
    ['ArrowUp', 'Colour vision: Default'],
    ['Enter', 'Colour vision: Default', ['setColourVision', 'redGreen']],
    [PadUp, 'Final-kill replay: On'],
    [PadA, 'Final-kill replay: Off', ['setSetting', 'killReplay', false]],
    ['ArrowUp', 'Pad rumble: On'],
    ['Space', 'Pad rumble: Off', ['setSetting', 'rumble', false]],
    [PadUp, 'Phoenix'],
    ['ArrowDown', 'Pad rumble: Off'],
    [PadDown, 'Final-kill replay: Off'],
    ['ArrowDown', 'Colour vision: Default'],
    [PadDown, 'Shape marks: Off'],
    ['ArrowDown', 'Enable all'],
    [PadDown, 'None'],
    ['ArrowDown', 'Controls'],
    [PadDown, 'Sudden-death crown'],
  ];
  for (const [press, focused, call] of steps) {
    await ui.clearCalls();
    if (typeof press === 'number') await tapPad(ui, press);
    else await ui.page.keyboard.press(press);
    assert.equal(await ui.focusedText(), focused, `after ${press}`);
    assert.deepEqual(await ui.calls(), call ? [call] : [], `after ${press}`);
  }
  const options = ui.page.locator('[role="dialog"][aria-label="Options"]');
  assert.equal(await options.locator('.mutator.on').count(), 20);
  // A click flips a mutator and focuses its row.
  await options.locator('[data-id="wind"]').click();
  assert.equal(await ui.focusedText(), 'Crosswind');
  assert.deepEqual(await ui.calls(), [['setRule', 'wind', false]]);
  await options.getByRole('button', { name: 'None', exact: true }).click();
  assert.equal(await options.locator('.mutator.on').count(), 0);
  await ui.close();
});

test('options and how to play go back to the menu by Escape, pad B, Back and the backdrop', async () => {
  const ui = await openUi(session.browser);
  await ui.fake();
  await ui.plugPad(true);
  await ui.feed({ screen: 'how' });
  const how = ui.page.locator('[role="dialog"][aria-label="How to play"]');
  assert.equal(await how.locator('li').count(), 11);
  assert.match((await how.locator('li').nth(5).textContent()) ?? '', /^Shoot with J, click, X, or RT\./);
  await ui.page.keyboard.press('ArrowDown'); // nothing to move
  await ui.page.keyboard.press('Escape');
  await tapPad(ui, PadB);
  await how.getByRole('button', { name: 'Back', exact: true }).click();
  await ui.page.mouse.click(10, 10);
  await ui.feed({ screen: 'options' });
  await ui.page.mouse.click(10, 10);
  await ui.page.keyboard.press('Space'); // on options: flips the first mutator
  const back = (await ui.calls()).filter((call) => call[0] === 'setScreen');
  assert.deepEqual(back, [
    ['setScreen', 'menu'],
    ['setScreen', 'menu'],
    ['setScreen', 'menu'],
    ['setScreen', 'menu'],
    ['setScreen', 'menu'],
  ]);
  assert.deepEqual((await ui.calls()).slice(-1), [['setRule', 'crown', true]]);
  await ui.close();
});

test('the menu opens options and how to play through the shell', async () => {
  // The real shell changes screens; this drives it as a player would.
  const ui = await openUi(session.browser, { game: true });
  await ui.page.locator('[data-id="options"]').click();
  await ui.page.waitForSelector('[role="dialog"][aria-label="Options"]');
  await ui.page.keyboard.press('Escape');
  await ui.page.waitForSelector('[role="dialog"]', { state: 'detached' });
  await ui.page.locator('[data-id="how"]').click();
  await ui.page.waitForSelector('[role="dialog"][aria-label="How to play"]');
  assert.deepEqual(
    (await ui.calls()).filter((call) => call[0] === 'setScreen'),
    [
      ['setScreen', 'options'],
      ['setScreen', 'menu'],
      ['setScreen', 'how'],
    ],
  );
  assert.deepEqual(ui.errors, []);
  await ui.close();
});
