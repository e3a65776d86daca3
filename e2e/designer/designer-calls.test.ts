// Every designer call that takes effect on the arena, from the panel's control through the page's
// shell and the wasm bindings to the real core, one row each: the control is clicked as a player
// does, and the core's state and its arena text show that call's effect and no other's. Also the
// key set of the core's designer record against the page's DesignerState.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import type { DesignerState } from '../../client/shell-api';
import { hostAndBrowser, openGame } from '../harness';
import { click, designerState, openDesigner, waitForGame } from './designer-page';

const session = hostAndBrowser();

interface Piece {
  x: number;
  y: number;
  w: number;
  h: number;
  kind?: string;
  trap?: string | null;
  theme?: number;
}
interface Arena {
  name: string;
  bg: string;
  theme: number;
  wrapY: boolean;
  platforms: Piece[];
}

/** The page's DesignerState, key by key: the type checker holds this list to the interface. */
const designerKeys: { [K in keyof DesignerState]-?: true } = {
  tool: true,
  wave: true,
  wrapY: true,
  name: true,
  bg: true,
  theme: true,
  mirror: true,
  showGrid: true,
  spawnSlot: true,
  enemyKind: true,
  dirty: true,
  id: true,
  selected: true,
  plat: true,
  drawing: true,
  status: true,
  issues: true,
  stats: true,
};

const arenaOf = async (page: Page): Promise<Arena> =>
  JSON.parse(await page.evaluate(() => window.belvane!.test.shell().designer.toClipboard())) as Arena;
/** A button of one part of the panel (".designer-top", ".inspect", ".arenas") by its whole text. */
const button = (page: Page, part: string, text: string) =>
  page.locator(`${part} button`).filter({ hasText: new RegExp(`^\\s*${text}\\s*$`) });
const labelled = (page: Page, label: string) => page.locator(`.designer button[aria-label="${label}"]`);
const box = (p: Piece): string => `${p.x},${p.y},${p.w},${p.h}`;
const boxes = (arena: Arena): string[] => arena.platforms.map(box).sort();

interface Seen {
  state: DesignerState;
  arena: Arena;
}
interface Row {
  call: string;
  /** What a player does in the panel. */
  act(page: Page, before: Seen): Promise<void>;
  /** The start of the core's note for the call, or null for the calls that note nothing. */
  note: string | null;
  check(before: Seen, after: Seen): void;
}

// In order: each row starts from where the one before left the arena.
const rows: Row[] = [
  {
    call: 'openTemplate',
    act: (page) => button(page, '.arenas', 'Crystal Vault').click(),
    note: 'Loaded Crystal Vault',
    check: (before, after) => {
      assert.equal(after.state.name, 'Crystal Vault');
      assert.equal(after.arena.name, 'Crystal Vault');
      assert.equal(after.state.id, null, 'a template starts a new map');
      assert.notDeepEqual(boxes(after.arena), boxes(before.arena));
    },
  },
  {
    call: 'newBlank',
    act: (page) => button(page, '.arenas', 'New').click(),
    note: 'New arena',
    check: (_, after) => {
      assert.equal(after.state.name, 'Untitled');
      assert.deepEqual(boxes(after.arena), ['0,522,160,18', '380,360,200,16', '800,522,160,18'], 'the blank arena');
    },
  },
  {
    call: 'cycleBg',
    act: (page, before) => button(page, '.designer-top', before.state.bg).click(),
    note: null,
    check: (before, after) => {
      assert.notEqual(after.state.bg, before.state.bg);
      assert.equal(after.arena.bg, after.state.bg);
      assert.equal(after.state.dirty, true);
    },
  },
  {
    call: 'cycleTheme',
    act: (page) => button(page, '.designer-top', 'Theme \\d').click(),
    note: null,
    check: (before, after) => {
      assert.equal(after.state.theme, (before.state.theme + 1) % 5);
      assert.ok(after.arena.platforms.every((p) => p.theme === after.state.theme), 'every piece takes it');
    },
  },
  {
    call: 'toggleWrap',
    act: (page) => button(page, '.designer-top', 'Wrap Y').click(),
    note: null,
    check: (before, after) => {
      assert.equal(after.state.wrapY, !before.state.wrapY);
      assert.equal(after.arena.wrapY, after.state.wrapY);
    },
  },
  {
    call: 'setPlatKind',
    act: async (page) => {
      // The Select tool picks the wooden ledge in the middle.
      await page.locator('.designer .tool', { hasText: 'Select' }).click();
      await click(page, [480, 368]);
      await button(page, '.inspect', 'Ice').click();
    },
    note: 'ice',
    check: (_, after) => {
      assert.deepEqual(after.state.selected, { t: 'plat', i: 2 });
      assert.equal(after.state.plat?.kind, 'ice');
      assert.equal(after.arena.platforms[2]?.kind, 'ice');
    },
  },
  {
    call: 'setTrap',
    act: (page) => button(page, '.inspect', 'Crack').click(),
    note: 'Trap: crack',
    check: (_, after) => {
      assert.equal(after.state.plat?.trap, 'crack');
      assert.equal(after.arena.platforms[2]?.trap, 'crack');
    },
  },
  {
    call: 'duplicate',
    act: (page) => labelled(page, 'Duplicate').click(),
    note: 'Duplicated',
    check: (before, after) => {
      assert.deepEqual(boxes(after.arena), [...boxes(before.arena), '396,376,200,16'].sort());
      assert.deepEqual(after.state.selected, { t: 'plat', i: 3 }, 'the copy is selected');
      assert.equal(after.arena.platforms[3]?.trap, 'crack');
    },
  },
  {
    call: 'undo',
    act: (page) => labelled(page, 'Undo').click(),
    note: 'Undo',
    check: (before, after) => {
      assert.deepEqual(boxes(after.arena), boxes(before.arena).filter((b) => b !== '396,376,200,16'));
    },
  },
  {
    call: 'redo',
    act: (page) => labelled(page, 'Redo').click(),
    note: 'Redo',
    check: (before, after) => {
      assert.deepEqual(boxes(after.arena), [...boxes(before.arena), '396,376,200,16'].sort());
    },
  },
  {
    call: 'mirrorX',
    act: (page) => button(page, '.inspect', 'Flip').click(),
    note: 'Mirrored',
    check: (before, after) => {
      const mirrored = before.arena.platforms.map((p) => box({ ...p, x: 960 - p.x - p.w })).sort();
      assert.notDeepEqual(mirrored, boxes(before.arena), 'the copy makes the arena lopsided');
      assert.deepEqual(boxes(after.arena), mirrored);
    },
  },
  {
    call: 'fillFloor',
    act: (page) => button(page, '.inspect', 'Floor').click(),
    note: 'Floor filled',
    check: (before, after) => {
      const above = (arena: Arena) => boxes(arena).filter((b) => Number(b.split(',')[1]) < 500);
      assert.deepEqual(boxes(after.arena), [...above(before.arena), '0,522,960,18'].sort());
    },
  },
];

test('each designer call from its panel control reaches the core and does its own edit', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);
  await openDesigner(page);
  const seen = async (): Promise<Seen> => ({ state: await designerState(page), arena: await arenaOf(page) });

  let before = await seen();
  assert.deepEqual(Object.keys(before.state).sort(), Object.keys(designerKeys).sort(), 'DesignerState names the fields');
  for (const row of rows) {
    await row.act(page, before);
    const after = await seen();
    try {
      row.check(before, after);
      if (row.note !== null) assert.ok(after.state.status.startsWith(row.note), `noted "${after.state.status}"`);
    } catch (error) {
      throw new Error(`${row.call}: ${(error as Error).message}`, { cause: error });
    }
    before = after;
  }
  assert.deepEqual(errors, []);
  await context.close();
});
