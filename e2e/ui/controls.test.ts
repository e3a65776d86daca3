// Options → Controls with keys, a pad and touch alone: focus order over the tabs, the action
// cells, "Stick aims" and "Reset to defaults"; what a capture hands the shell; the marks of keys
// both keyboard players bind; and pictures of the screen at desktop and phone sizes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { test } from 'node:test';

import type { ControlsRecord } from '../../client/ui/controls-table';
import type { ShellCall } from '../../client/ui/test-hook';
import { defaultControls } from '../../tests/page/default-controls';
import { hostAndBrowser } from '../harness';
import { animationsDone, openUi, PadA, PadB, PadDown, PadRB, PadUp, tapPad, type UiPage } from './ui-page';

const session = hostAndBrowser();

/** A record as the core reports it: player 1 shares "Slash" with player 2. */
const controls: ControlsRecord = (() => {
  const record = defaultControls();
  record.keys[0]!.shoot = ['KeyJ', 'Slash'];
  return record;
})();

async function openControls(ui: UiPage): Promise<void> {
  await ui.fake({ info: { controls, stickAims: false } });
  await ui.feed({ screen: 'options' });
  await ui.page.keyboard.press('ArrowUp'); // from the first mutator to "Controls"
  await ui.page.keyboard.press('Enter');
  await ui.page.locator('[role="dialog"][aria-label="Controls"]').waitFor();
}

test('controls are reached and rebound with keys and a pad alone, in the focus order shown', async () => {
  const ui = await openUi(session.browser);
  await ui.plugPad(true);
  await openControls(ui);
  type Press = string | number; // a key, or a pad button
  // Each press, the entry it leaves focused, and the calls it makes.
  const steps: [Press, string, ShellCall[]?][] = [
    ['ArrowUp', 'Reset to defaults'], // up from the tabs wraps to the last entry
    [PadUp, 'Stick aims: Off'],
    [PadA, 'Stick aims: Off', [['setStickAims', true]]],
    ['ArrowDown', 'Reset to defaults'],
    ['Space', 'Reset to defaults', [['resetControls']]],
    [PadDown, 'Player 1'],
    ['ArrowRight', 'Player 2'],
    ['ArrowDown', '←P1'], // player 2's left, first cell: player 1's key too
    ['ArrowRight', '—'], // its empty second cell
    ['Enter', '…'], // waits for a key
    ['KeyX', '—', [['bindKey', 1, 0, 1, 'KeyX']]],
    ['ArrowDown', '—'], // right, second cell
    ['Enter', '…'],
    ['Escape', '—'], // cancelled: nothing bound
    [PadRB, 'RT'], // the pad's tab keeps the row and cell: shoot's second button
    [PadUp, '—'],
    ['ArrowUp', 'Pad'],
    [PadDown, '—'],
    ['ArrowLeft', 'A'],
    [PadA, '…'],
    [3, 'A', [['bindPadButton', 0, 0, 3]]], // Y, captured rather than navigating
    [PadB, 'A'],
  ];
  for (const [press, focused, calls] of steps) {
    await ui.clearCalls();
    if (typeof press === 'number') await tapPad(ui, press);
    else await ui.page.keyboard.press(press);
    if (press !== PadB) assert.equal(await ui.focusedText(), focused, `after ${press}`);
    assert.deepEqual(await ui.calls(), calls ?? [], `after ${press}`);
  }
  // B went back to the options, on their "Controls" entry.
  await ui.page.locator('[role="dialog"][aria-label="Options"]').waitFor();
  assert.equal(await ui.focusedText(), 'Controls');
  await ui.close();
});

test('touch alone: a tapped cell waits with Clear and Cancel, tabs and buttons answer taps', async () => {
  const ui = await openUi(session.browser, { viewport: { width: 390, height: 844 }, touch: true });
  await openControls(ui);
  const dialog = ui.page.locator('[role="dialog"][aria-label="Controls"]');
  await dialog.locator('.binding-row[data-row="5"] [data-cell="1"]').tap();
  assert.match((await dialog.locator('.controls-status').textContent()) ?? '', /^Press a key for Shoot\./);
  await dialog.getByRole('button', { name: 'Clear', exact: true }).tap();
  await dialog.locator('.binding-row[data-row="0"] [data-cell="0"]').tap();
  await dialog.getByRole('button', { name: 'Cancel', exact: true }).tap();
  await dialog.getByRole('tab', { name: 'Pad' }).tap();
  assert.equal(await dialog.locator('.binding-row').count(), 6);
  await dialog.getByRole('button', { name: 'Reset to defaults' }).tap();
  await dialog.getByRole('button', { name: 'Back', exact: true }).tap();
  await ui.page.locator('[role="dialog"][aria-label="Options"]').waitFor();
  assert.deepEqual(await ui.calls(), [['clearKey', 0, 5, 1], ['resetControls']]);
  await ui.close();
});

test('a key both keyboard players bind is marked on each side', async () => {
  const ui = await openUi(session.browser);
  await openControls(ui);
  const dialog = ui.page.locator('[role="dialog"][aria-label="Controls"]');
  const tagged = async (): Promise<string[]> =>
    dialog.locator('.key-cell.taken').evaluateAll((cells) => cells.map((c) => c.textContent ?? ''));
  // Player 1: the arrows and the slash are player 2's too.
  assert.deepEqual(await tagged(), ['←P2', '→P2', '↑P2', '↓P2', '/P2']);
  await dialog.getByRole('tab', { name: 'Player 2' }).click();
  assert.deepEqual(await tagged(), ['←P1', '→P1', '↓P1', '↑P1', '/P1']);
  await ui.close();
});

test('pictures of the controls screen at desktop and phone sizes', async () => {
  mkdirSync('build/figures', { recursive: true });
  const sizes = [
    { name: 'desktop', viewport: { width: 1280, height: 720 }, touch: false },
    { name: 'phone', viewport: { width: 390, height: 844 }, touch: true },
  ];
  for (const size of sizes) {
    const ui = await openUi(session.browser, { viewport: size.viewport, touch: size.touch, reducedMotion: true });
    await openControls(ui);
    await animationsDone(ui.page);
    // Nothing of the dialog lies beyond the page's width.
    const overflow = await ui.page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.equal(overflow, 0, `${size.name}: nothing beyond the width`);
    await ui.page.screenshot({ path: `build/figures/controls-${size.name}.png` });
    await ui.close();
  }
});

test('touch controls are thumb-sized and apart on a phone held either way', async () => {
  mkdirSync('build/figures', { recursive: true });
  const ThumbPx = 56; // CSS pixels: comfortably above the 44-48 px minimum touch targets
  for (const [name, viewport] of [
    ['upright', { width: 390, height: 844 }],
    ['sideways', { width: 844, height: 390 }],
  ] as const) {
    const ui = await openUi(session.browser, { viewport, touch: true, reducedMotion: true });
    await ui.fake();
    await ui.feed({ screen: 'playing', mode: 'duel-local', killGoal: 10 });
    const boxes = await ui.page
      .locator('[data-touch]')
      .evaluateAll((els) => els.map((el) => ({ id: (el as HTMLElement).dataset['touch'], ...el.getBoundingClientRect().toJSON() })));
    assert.equal(boxes.length, 4, name);
    for (const b of boxes) {
      assert.ok(b.width >= ThumbPx && b.height >= ThumbPx, `${name}: ${b.id} is ${b.width}×${b.height}`);
      assert.ok(b.left >= 0 && b.right <= viewport.width && b.bottom <= viewport.height, `${name}: ${b.id} on screen`);
    }
    for (const a of boxes)
      for (const b of boxes) {
        const apart = a === b || a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
        assert.ok(apart, `${name}: ${a.id} and ${b.id} do not overlap`);
      }
    await ui.page.screenshot({ path: `build/figures/touch-${name}.png` });
    await ui.close();
  }
});
