import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { FakeClock } from '../../tests/page/fake-clock';
import type { DesignerApi, DesignerState, ShellApi } from '../shell-api';
import {
  CopiedFor,
  DesignerPanel,
  PasteBlockedNote,
  platLine,
  RereadEvery,
  SavedFor,
  statusLine,
  type PanelDeps,
} from './designer-panel';

type Call = [string, ...unknown[]];

const blank = (): DesignerState => ({
  tool: 'brick',
  wave: 0,
  wrapY: true,
  name: 'Untitled',
  bg: 'crypt',
  theme: 0,
  mirror: false,
  showGrid: true,
  spawnSlot: 0,
  enemyKind: 'slime',
  dirty: false,
  id: null,
  selected: null,
  plat: null,
  drawing: null,
  status: '',
  issues: [],
  stats: { plats: 3, pits: 0, enemies: 0, waves: 1 },
});

// A designer that keeps a little state, enough to see what the panel asks of it. It notes
// nothing by itself: the notes are the core's (tests/editor), what the panel does is the subject.
function setup(
  options: { read?: () => Promise<string>; write?: (text: string) => Promise<void>; refuseSave?: boolean } = {},
) {
  const calls: Call[] = [];
  const state = blank();
  let maps = [{ id: 'm1', name: 'Old', updated: 1 }];
  let lastText = '';
  let lastRecord = structuredClone(state);
  const record =
    (name: string, then?: (...args: never[]) => unknown) =>
    (...args: unknown[]): never => {
      calls.push([name, ...args]);
      return (then ? (then as (...a: unknown[]) => unknown)(...args) : undefined) as never;
    };
  const designer = new Proxy({} as DesignerApi, {
    get(_, key: string) {
      switch (key) {
        case 'state':
          // As the page's reads of the core: the same record until something in it changes.
          return () => {
            const text = JSON.stringify(state);
            if (text !== lastText) {
              lastText = text;
              lastRecord = structuredClone(state);
            }
            return lastRecord;
          };
        case 'lists':
          return () => ({ templates: [{ id: 'crystal', name: 'Crystal Vault' }], maps: [...maps] });
        case 'setName':
          return record(key, (text: string) => void (state.name = text.slice(0, 28)));
        case 'save':
          return record(key, (name: string) => {
            if (options.refuseSave) return '';
            state.id ??= 'm2';
            state.dirty = false;
            maps = [{ id: state.id, name: name.trim() || 'Untitled', updated: 2 }, ...maps.filter((m) => m.id !== state.id)];
            return state.id;
          });
        case 'deleteMap':
          return record(key, (id: string) => {
            maps = maps.filter((m) => m.id !== id);
          });
        case 'fromClipboard':
          return record(key, (text: string) => {
            const ok = text.startsWith('{');
            if (ok) state.name = 'Pasted';
            return ok;
          });
        case 'setTrap':
          return record(key, (trap: string | null) => {
            if (state.plat) state.plat.trap = trap;
          });
        case 'note':
          return record(key, (text: string) => void (state.status = text));
        case 'toClipboard':
          return () => '{"name":"Untitled"}';
        case 'openTemplate':
          return record(key, () => {
            state.wrapY = false;
            state.name = 'Crystal Vault';
            return true;
          });
        default:
          return record(key);
      }
    },
  });
  const shell = new Proxy({} as ShellApi, {
    get(_, key: string) {
      if (key === 'designer') return designer;
      return record(key);
    },
  });
  const clock = new FakeClock();
  const written: string[] = [];
  const deps: PanelDeps = {
    writeText: options.write ?? (async (text) => void written.push(text)),
    readText: options.read ?? (async () => '{"name":"Pasted"}'),
    later: (ms, fn) => void clock.setTimeout(fn, ms),
    every: (ms, fn) => {
      const id = clock.setInterval(fn, ms);
      return () => clock.clear(id);
    },
  };
  let redraws = 0;
  const panel = new DesignerPanel(shell, () => void (redraws += 1), deps);
  const settle = () => clock.advance(0);
  return {
    panel,
    state,
    calls,
    clock,
    written,
    settle,
    redraws: () => redraws,
    named: (name: string) => calls.filter((c) => c[0] === name),
  };
}

describe('designer panel: save, play and leave', () => {
  test('saving stores once under the editor id, re-reads the list and shows " · saved" for 900 ms', async () => {
    const { panel, state, named, clock } = setup();
    panel.setName('  Towers  ');
    panel.save();
    await clock.advance(SavedFor / 2);
    panel.save();
    assert.deepEqual(named('save'), [['save', '  Towers  '], ['save', '  Towers  ']]);
    assert.deepEqual(
      panel.maps.map((m) => m.id),
      ['m2', 'm1'],
    );
    assert.equal(panel.saved, true);
    assert.equal(statusLine(panel.state(), panel.saved).endsWith(' · saved'), true);
    await clock.advance(SavedFor / 2); // the first save's time is over, not the second's
    assert.equal(panel.saved, true);
    await clock.advance(SavedFor / 2);
    assert.equal(panel.saved, false);
    state.dirty = true;
    assert.equal(statusLine(panel.state(), panel.saved).endsWith(' · unsaved'), true);
  });

  test('a save that storage refuses shows no "saved": the arena stays unsaved', () => {
    const { panel, state, named, clock } = setup({ refuseSave: true });
    state.dirty = true;
    panel.save();
    assert.deepEqual(named('save'), [['save', 'Untitled']]);
    assert.equal(panel.saved, false);
    assert.ok(!clock.pendingIn().includes(SavedFor), 'no " · saved" to take down');
    assert.equal(statusLine(panel.state(), panel.saved), '3 pieces · 0 hunters · wave 1 · unsaved');
    assert.deepEqual(
      panel.maps.map((m) => m.id),
      ['m1'],
    );
  });

  test('Duel and Hunt save first, then play; Menu leaves without saving', () => {
    const { panel, calls } = setup();
    panel.play('duel-local');
    panel.play('ascent');
    panel.menu();
    const ops = calls.map((c) => c[0]).filter((name) => ['save', 'playCustom', 'leaveEditor'].includes(name));
    assert.deepEqual(ops, ['save', 'playCustom', 'save', 'playCustom', 'leaveEditor']);
    assert.deepEqual(
      calls.filter((c) => c[0] === 'playCustom').map((c) => c[1]),
      ['duel-local', 'ascent'],
    );
  });

  test('deleting re-reads the list; with nothing saved the list is empty', () => {
    const { panel, named } = setup();
    panel.deleteMap('m1');
    assert.deepEqual(named('deleteMap'), [['deleteMap', 'm1']]);
    assert.deepEqual(panel.maps, []);
  });
});

describe('designer panel: clipboard', () => {
  test('a copy that succeeds reads "Copied" for 800 ms and notes "Copied JSON"', async () => {
    const { panel, written, clock, state, settle } = setup();
    panel.copy();
    await settle();
    assert.deepEqual(written, ['{"name":"Untitled"}']);
    assert.equal(panel.copied, true);
    assert.equal(state.status, 'Copied JSON');
    await clock.advance(CopiedFor);
    assert.equal(panel.copied, false);
  });

  test('a refused write changes nothing', async () => {
    const { panel, state, settle, named } = setup({ write: async () => Promise.reject(new Error('denied')) });
    panel.copy();
    await settle();
    assert.equal(panel.copied, false);
    assert.equal(state.status, '');
    assert.deepEqual(named('note'), []);
  });

  test("paste hands the text to the editor and takes the editor's name; a failed one keeps the field's", async () => {
    const good = setup();
    good.panel.paste();
    await good.settle();
    assert.deepEqual(good.named('fromClipboard'), [['fromClipboard', '{"name":"Pasted"}']]);
    assert.equal(good.panel.nameText, 'Pasted');

    const bad = setup({ read: async () => 'not an arena' });
    bad.panel.setName('Mine');
    const redraws = bad.redraws();
    bad.panel.paste();
    await bad.settle();
    assert.deepEqual(bad.named('fromClipboard'), [['fromClipboard', 'not an arena']]);
    assert.equal(bad.panel.nameText, 'Mine');
    assert.ok(bad.redraws() > redraws, "redrawn, so the editor's note shows");
  });

  test('a clipboard the page may not read gets a clear note and no paste', async () => {
    const { panel, state, settle, named } = setup({ read: async () => Promise.reject(new Error('NotAllowedError')) });
    panel.paste();
    await settle();
    assert.deepEqual(named('fromClipboard'), []);
    assert.equal(state.status, PasteBlockedNote);
  });
});

describe('designer panel: re-read and inspector', () => {
  test('every 160 ms the tool, wave, wrap and name are read again; closing stops it', async () => {
    const { panel, state, clock } = setup();
    state.tool = 'pit';
    state.wave = 2;
    state.name = 'Changed by undo';
    assert.equal(panel.tool, 'brick');
    await clock.advance(RereadEvery);
    assert.equal(panel.tool, 'pit');
    assert.equal(panel.wave, 2);
    assert.equal(panel.nameText, 'Changed by undo');
    panel.close();
    state.tool = 'brick';
    await clock.advance(RereadEvery);
    assert.equal(panel.tool, 'pit', 'no re-read after closing');
  });

  test('a re-read that finds nothing changed draws nothing again', async () => {
    const { state, clock, redraws } = setup();
    await clock.advance(RereadEvery);
    const before = redraws();
    await clock.advance(RereadEvery * 5);
    assert.equal(redraws(), before, 'five idle re-reads');
    state.wave = 3;
    await clock.advance(RereadEvery);
    assert.equal(redraws(), before + 1);
  });

  test('a template loads as itself: its name in the field, wrap re-read', () => {
    const { panel, named } = setup();
    panel.openTemplate('crystal', 'Crystal Vault');
    assert.deepEqual(named('openTemplate'), [['openTemplate', 'crystal']]);
    assert.equal(panel.nameText, 'Crystal Vault');
    assert.equal(panel.wrapY, false);
  });

  test('clicking "Crack" twice leaves the platform without a trap', () => {
    const { panel, state, named } = setup();
    state.plat = { kind: 'wood', w: 64, h: 16, trap: null };
    panel.toggleTrap('crack');
    panel.toggleTrap('crack');
    assert.deepEqual(named('setTrap'), [
      ['setTrap', 'crack'],
      ['setTrap', null],
    ]);
    assert.equal(state.plat.trap, null);
  });

  test('the status line: drag size, else the note, else the statistics', () => {
    const s = blank();
    const cases: Array<[Partial<DesignerState>, string]> = [
      [{}, '3 pieces · 0 hunters · wave 1'],
      [{ wave: 2, stats: { plats: 9, pits: 1, enemies: 4, waves: 3 } }, '9 pieces · 4 hunters · wave 3'],
      [{ status: 'Mirrored' }, 'Mirrored'],
      [{ status: 'Mirrored', drawing: { w: 40, h: 16 } }, '40×16'],
      [{ status: 'Undo', dirty: true }, 'Undo · unsaved'],
    ];
    for (const [patch, line] of cases) assert.equal(statusLine({ ...s, ...patch }, false), line);
    assert.equal(platLine({ kind: '', w: 63.6, h: 16.2, trap: null }), 'brick · 64×16');
  });
});
