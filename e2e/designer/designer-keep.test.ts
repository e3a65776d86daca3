// No work lost, in the real page: opening a template or a saved map, New and Paste are each
// taken back by one Undo with the arena's name and library id; Ctrl+Shift+Z redoes; a deleted
// map comes back from "Deleted · Undo"; leaving the page with unsaved changes asks; a saved arena
// with traps, ice, another theme and a name beyond ASCII exports the same text after a reload.
// Also what makes things findable: saved maps above the templates, shortcuts on hover.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import type { Page } from 'playwright-core';

import { frames } from '../game/game-page';
import { hostAndBrowser, origin } from '../harness';
import { busyArenaText, click, designerState, drag, openDesigner, waitForGame, waitForNotice } from './designer-page';

const session = hostAndBrowser();

const arenaText = (page: Page): Promise<string> =>
  page.evaluate(() => window.belvane!.test.shell().designer.toClipboard());
const nameField = (page: Page) => page.locator('[aria-label="Arena name"]');

async function openPage(): Promise<Page> {
  const context = await session.browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(`${origin}/`);
  await waitForGame(page);
  await openDesigner(page);
  return page;
}

async function save(page: Page): Promise<void> {
  await page.locator('[aria-label="Save arena"]').click();
  await page.waitForFunction(() => !window.belvane!.test.shell().designer.state().dirty);
}

describe('no work lost', () => {
  test('opening, New and Paste are each one Undo away, name and id included', async () => {
    const page = await openPage();
    await nameField(page).fill('First keep');
    await save(page);
    await drag(page, [200, 200], [296, 240]); // unsaved work on the saved map: a brick
    const before = { text: await arenaText(page), state: await designerState(page) };
    assert.ok(before.state.id, 'a saved map');
    assert.equal(before.state.dirty, true);

    const steps: Array<[string, () => Promise<void>]> = [
      ['a template', () => page.locator('.arenas .arena-row', { hasText: 'Crystal Vault' }).click()],
      ['New', () => page.locator('.arenas button', { hasText: 'New' }).click()],
      [
        'Paste',
        async () => {
          await page.evaluate((text) => window.belvane!.test.shell().designer.fromClipboard(text), busyArenaText());
        },
      ],
    ];
    for (const [name, step] of steps) {
      await step();
      const after = await arenaText(page);
      assert.notEqual(after, before.text, `${name} opened another arena`);
      await page.locator('[aria-label="Undo"]').click();
      assert.equal(await arenaText(page), before.text, `${name}: one Undo brings the arena back`);
      const state = await designerState(page);
      assert.equal(state.id, before.state.id, `${name}: and its id`);
      await page.waitForFunction(
        () => (document.querySelector('[aria-label="Arena name"]') as HTMLInputElement).value === 'First keep',
        undefined,
        { timeout: 5000 },
      );
      // Ctrl+Shift+Z redoes, from the arena itself (no text field has the keyboard).
      await page.locator('.designer-status').click({ force: true, position: { x: 2, y: 2 } });
      // Held across frames, as a hand holds a chord: the designer reads its shortcuts per frame.
      for (const key of ['Control', 'Shift', 'KeyZ']) await page.keyboard.down(key);
      await frames(page, 3);
      for (const key of ['KeyZ', 'Shift', 'Control']) await page.keyboard.up(key);
      await page.waitForFunction((text) => window.belvane!.test.shell().designer.toClipboard() === text, after);
      await page.locator('[aria-label="Undo"]').click();
    }
    await page.context().close();
  });

  test('a deleted map comes back from "Deleted · Undo"', async () => {
    const page = await openPage();
    for (const name of ['Alpha', 'Beta']) {
      await page.locator('.arenas button', { hasText: 'New' }).click();
      await nameField(page).fill(name);
      await save(page);
    }
    const rows = () => page.locator('.arena-saved .arena-row').allTextContents();
    assert.deepEqual(await rows(), ['Beta', 'Alpha']);
    const open = await designerState(page);
    await page.locator('[aria-label="Delete Beta"]').click();
    assert.deepEqual(await rows(), ['Alpha']);
    await waitForNotice(page, 'Deleted Beta');
    await page.locator('.designer-notice button', { hasText: 'Undo' }).click();
    assert.deepEqual(await rows(), ['Beta', 'Alpha']);
    assert.equal((await designerState(page)).id, open.id, 'the open arena is that map again');
    await page.locator('.designer-notice').waitFor({ state: 'detached' });
    await page.context().close();
  });

  test('leaving the page with unsaved changes asks first; a saved arena leaves quietly', async () => {
    const page = await openPage();
    await page.locator('.arenas .arena-row', { hasText: 'Crystal Vault' }).click();
    await page.locator('.inspect button', { hasText: 'Flip' }).click();
    assert.equal((await designerState(page)).dirty, true);
    const asked = new Promise<string>((done, fail) => {
      const timer = setTimeout(() => fail(new Error('leaving the page asked nothing')), 10_000);
      page.once('dialog', (dialog) => {
        clearTimeout(timer);
        done(dialog.type());
        void dialog.dismiss(); // stay
      });
    });
    await page.evaluate(() => void window.location.reload());
    assert.equal(await asked, 'beforeunload');
    assert.equal((await designerState(page)).dirty, true, 'still here, with the work');

    await save(page);
    let dialogs = 0;
    page.on('dialog', (dialog) => {
      dialogs += 1;
      void dialog.accept();
    });
    await page.reload();
    await waitForGame(page);
    assert.equal(dialogs, 0);
    await page.context().close();
  });

  test('a saved arena with traps, ice, a theme and a name beyond ASCII is the same after a reload', async () => {
    const page = await openPage();
    await page.locator('.arenas .arena-row', { hasText: 'Crystal Vault' }).click();
    await nameField(page).fill('Zinnober-Höhle 🏹 «Ω»');
    await page.locator('.designer-top button', { hasText: /^Theme/ }).click();
    await page.locator('.designer .tool', { hasText: 'Select' }).click();
    await click(page, [250, 118]); // a wood ledge
    await page.locator('.inspect button', { hasText: /^Ice$/ }).click();
    await page.locator('.inspect button', { hasText: 'Crack' }).click();
    await click(page, [360, 368]); // another ledge
    await page.locator('.inspect button', { hasText: 'Nova' }).click();
    await save(page);
    const saved = await arenaText(page);
    const arena = JSON.parse(saved) as { name: string; theme: number; platforms: Array<{ kind: string; trap: string | null }> };
    assert.equal(arena.name, 'Zinnober-Höhle 🏹 «Ω»');
    assert.equal(arena.theme, 3);
    assert.ok(arena.platforms.some((p) => p.kind === 'ice' && p.trap === 'crack'));
    assert.ok(arena.platforms.some((p) => p.trap === 'nova'));

    await page.reload();
    await waitForGame(page);
    await openDesigner(page);
    const rows = page.locator('.arena-list .arena-row');
    assert.equal(await rows.first().textContent(), 'Zinnober-Höhle 🏹 «Ω»', 'saved maps come first');
    await rows.first().click();
    assert.equal(await arenaText(page), saved);
    await page.context().close();
  });
});

describe('findable', () => {
  test('every tool and every control with a shortcut shows it on hover', async () => {
    const page = await openPage();
    const tools = await page.locator('.designer-tools .tool').evaluateAll((els) => els.map((el) => el.getAttribute('title')));
    assert.deepEqual(
      tools.map((title) => /\((\d)/.exec(title ?? '')?.[1]),
      ['1', '2', '3', '4', '5', '6', '7', '8'],
    );
    const titles = await page.locator('.designer [title]').evaluateAll((els) => els.map((el) => el.getAttribute('title') ?? ''));
    for (const shortcut of ['Ctrl+Z', 'Ctrl+Shift+Z', 'Ctrl+M', '(G)', '(X)', 'Esc']) {
      assert.ok(
        titles.some((title) => title.includes(shortcut)),
        `${shortcut} is shown`,
      );
    }
    await page.context().close();
  });
});
