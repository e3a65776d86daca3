import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { FakeClock } from '../../tests/page/fake-clock';
import type { DesignerApi, DesignerState, ShellApi } from '../shell-api';
import {
  BrokenLinkNote,
  MaxArenaBytes,
  openSharedArena,
  packArena,
  packedInHash,
  shareLinkFor,
  takeLinkNote,
  unpackArena,
} from './designer-link';
import {
  CopyBlockedNote,
  DesignerPanel,
  exportFileName,
  LinkCopyBlockedNote,
  NotArenaFileNote,
  NoticeFor,
  type PanelDeps,
} from './designer-panel';

const arenaText = JSON.stringify(
  {
    name: 'Zinnober — Höhle 🏹',
    bg: 'storm',
    theme: 3,
    wrapY: false,
    platforms: [{ x: 0, y: 522, w: 960, h: 18, oneWay: false, theme: 3, kind: 'ice', trap: 'nova' }],
    waves: [[{ kind: 'bat', x: 40, y: 40 }]],
  },
  null,
  2,
);

const base64Url = (bytes: Uint8Array): string => Buffer.from(bytes).toString('base64url');
const noticeText = (panel: DesignerPanel): string | undefined => panel.notice?.text;

describe('share links', () => {
  test('an arena packs into a link and unpacks to the same arena, compacted', async () => {
    const link = await shareLinkFor('http://192.168.1.20:7847', arenaText);
    assert.match(link, /^http:\/\/192\.168\.1\.20:7847\/#arena=z[A-Za-z0-9_-]+$/);
    const packed = packedInHash(new URL(link).hash);
    assert.ok(packed);
    assert.equal(await unpackArena(packed), JSON.stringify(JSON.parse(arenaText)));
    assert.ok(link.length < arenaText.length, `${link.length} characters for ${arenaText.length}`);
  });

  test('the plain form of browsers without compression unpacks too', async () => {
    const plain = `j${base64Url(new TextEncoder().encode('{"name":"Plain"}'))}`;
    assert.equal(await unpackArena(plain), '{"name":"Plain"}');
  });

  test('broken, foreign and oversized fragments unpack to nothing', async () => {
    const flood = deflateRawSync(Buffer.alloc(MaxArenaBytes * 4, 0x20));
    const justTooBig = `j${base64Url(new Uint8Array(MaxArenaBytes + 1).fill(0x20))}`;
    const cases: Array<[string, string]> = [
      ['empty', ''],
      ['an unknown form', `x${base64Url(new TextEncoder().encode('{}'))}`],
      ['not base64url', 'z$$$$'],
      ['a padded length no base64 has', 'zAAAAA'],
      ['not deflate data', `z${base64Url(new TextEncoder().encode('hello there'))}`],
      ['a small fragment that inflates past the limit', `z${base64Url(flood)}`],
      ['plain text past the limit', justTooBig],
      ['not UTF-8', `j${base64Url(new Uint8Array([0x7b, 0xff, 0xfe, 0x7d]))}`],
      ['a fragment longer than any arena', `j${'A'.repeat(200_000)}`],
    ];
    for (const [name, packed] of cases) assert.equal(await unpackArena(packed), null, name);
    assert.ok(flood.length < 2000, 'the flood is small on the wire');
  });

  test('only "#arena=" fragments are share links', () => {
    assert.equal(packedInHash('#arena=zAB'), 'zAB');
    for (const hash of ['', '#', '#join=12345', '#arenas=z', '?arena=z']) assert.equal(packedInHash(hash), null, hash);
  });

  test('a link opens the designer with its arena; a broken one opens it unchanged and says so', async () => {
    const calls: unknown[][] = [];
    const shell = {
      openEditor: () => calls.push(['openEditor']),
      designer: {
        takeText: (text: string, source: string) => {
          calls.push(['takeText', text, source]);
          return text.startsWith('{"name"');
        },
      },
    } as unknown as ShellApi;
    assert.equal(await openSharedArena(shell, '#join=12345'), false);
    assert.deepEqual(calls, [], 'not a share link: nothing happens');

    assert.equal(await openSharedArena(shell, `#arena=${await packArena(arenaText)}`), true);
    assert.deepEqual(calls.splice(0), [['openEditor'], ['takeText', JSON.stringify(JSON.parse(arenaText)), 'link']]);
    assert.equal(takeLinkNote(), null);

    await openSharedArena(shell, '#arena=z$$$');
    assert.deepEqual(calls.splice(0), [['openEditor']], 'the core never sees what does not unpack');
    assert.equal(takeLinkNote(), BrokenLinkNote);
    assert.equal(takeLinkNote(), null, 'the note is taken once');

    await openSharedArena(shell, `#arena=${await packArena('{"platforms": 7}')}`);
    assert.equal(calls.length, 2);
    assert.equal(takeLinkNote(), BrokenLinkNote, 'the core refused it');
  });
});

describe('export names', () => {
  test('"<name>.json", without what file systems refuse', () => {
    const cases: Array<[string, string]> = [
      ['Crystal Vault', 'Crystal Vault.json'],
      ['Höhle 🏹', 'Höhle 🏹.json'],
      ['a/b\\c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j.json'],
      ['..', 'arena.json'],
      ['  .hidden ', 'hidden.json'],
      ['tab\tand\nline', 'tab-and-line.json'],
      ['', 'arena.json'],
    ];
    for (const [name, file] of cases) assert.equal(exportFileName(name), file, name);
  });
});

// A panel over a designer that records what it is asked, with a clipboard, a timer list and a
// download that the test controls.
function setup(options: { write?: (text: string) => Promise<void> } = {}) {
  const calls: unknown[][] = [];
  const state = { name: 'Zinnober', dirty: true, tool: 'brick', wave: 0, wrapY: true } as DesignerState;
  let maps = [
    { id: 'm1', name: 'Keep', updated: 2 },
    { id: 'm2', name: 'Spire', updated: 1 },
  ];
  const binned: typeof maps = [];
  const designer = new Proxy({} as DesignerApi, {
    get(_, key: string) {
      const record =
        (run?: (...args: never[]) => unknown) =>
        (...args: unknown[]) => {
          calls.push([key, ...args]);
          return run ? (run as (...a: unknown[]) => unknown)(...args) : undefined;
        };
      switch (key) {
        case 'state':
          return () => ({ ...state });
        case 'lists':
          return () => ({ templates: [], maps: [...maps] });
        case 'toClipboard':
          return () => arenaText;
        case 'deleteMap':
          return record((id: string) => {
            binned.push(...maps.filter((m) => m.id === id));
            maps = maps.filter((m) => m.id !== id);
          });
        case 'restoreDeleted':
          return record(() => {
            maps = [...maps, ...binned.splice(0)].sort((a, b) => b.updated - a.updated);
            return true;
          });
        case 'takeText':
          return record((text: string) => {
            const ok = text.startsWith('{');
            if (ok) state.name = 'From a file';
            return ok;
          });
        default:
          return record();
      }
    },
  });
  const shell = new Proxy({} as ShellApi, { get: (_, key) => (key === 'designer' ? designer : () => undefined) });
  const clock = new FakeClock();
  const downloads: Array<[string, string]> = [];
  const written: string[] = [];
  let unsaved: (() => boolean) | null = null;
  const deps: PanelDeps = {
    writeText: options.write ?? (async (text) => void written.push(text)),
    readText: async () => '',
    later: (ms, fn) => void clock.setTimeout(fn, ms),
    every: () => () => undefined,
    download: (name, text) => void downloads.push([name, text]),
    guardUnsaved: (check) => {
      unsaved = check;
    },
  };
  const panel = new DesignerPanel(shell, () => undefined, deps, () => 'http://10.0.0.7:7847');
  return {
    panel,
    state,
    calls,
    clock,
    downloads,
    written,
    unsaved: () => unsaved?.(),
    settle: () => clock.advance(0),
    named: (name: string) => calls.filter((c) => c[0] === name),
  };
}

describe('designer panel: no work lost', () => {
  test('a delete shows "Deleted <name> · Undo" for a few seconds; Undo puts the map back', async () => {
    const { panel, named, clock } = setup();
    panel.deleteMap('m1');
    assert.deepEqual(
      panel.maps.map((m) => m.id),
      ['m2'],
    );
    assert.equal(panel.notice?.text, 'Deleted Keep');
    assert.equal(panel.notice?.action?.label, 'Undo');
    panel.notice?.action?.run();
    assert.deepEqual(named('restoreDeleted'), [['restoreDeleted']]);
    assert.deepEqual(
      panel.maps.map((m) => m.id),
      ['m1', 'm2'],
    );
    assert.equal(panel.notice, null);

    await clock.advance(NoticeFor / 2);
    panel.deleteMap('m2');
    await clock.advance(NoticeFor / 2); // the first notice's time is over, not the newer one's
    assert.equal(noticeText(panel), 'Deleted Spire');
    await clock.advance(NoticeFor / 2);
    assert.equal(panel.notice, null);
  });

  test('leaving the page asks while the arena has unsaved changes', () => {
    const { state, unsaved } = setup();
    assert.equal(unsaved(), true);
    state.dirty = false;
    assert.equal(unsaved(), false);
  });
});

describe('designer panel: arenas that travel', () => {
  test('a refused copy says so and points to Share and Export', async () => {
    const { panel, settle } = setup({ write: async () => Promise.reject(new Error('NotAllowedError')) });
    panel.copy();
    await settle();
    assert.equal(panel.copied, false);
    assert.equal(panel.notice?.text, CopyBlockedNote);
  });

  test('Share opens a link under the network address; copying it or failing to says so', async () => {
    const ok = setup();
    await ok.panel.share();
    assert.match(ok.panel.shareLink ?? '', /^http:\/\/10\.0\.0\.7:7847\/#arena=z/);
    ok.panel.copyShareLink();
    await ok.settle();
    assert.deepEqual(ok.written, [ok.panel.shareLink]);
    assert.equal(ok.panel.notice?.text, 'Link copied');
    ok.panel.closeShare();
    assert.equal(ok.panel.shareLink, null);

    const refused = setup({ write: async () => Promise.reject(new Error('NotAllowedError')) });
    await refused.panel.share();
    refused.panel.copyShareLink();
    await refused.settle();
    assert.equal(refused.panel.notice?.text, LinkCopyBlockedNote);
    assert.notEqual(refused.panel.shareLink, null, 'the link stays up to be copied by hand');
  });

  test('Export downloads the arena text as "<name>.json"', () => {
    const { panel, downloads, named } = setup();
    panel.exportFile();
    assert.deepEqual(downloads, [['Zinnober.json', arenaText]]);
    assert.deepEqual(named('note'), [['note', 'Exported Zinnober.json']]);
  });

  test('Import reads an arena file; a huge or foreign one changes nothing and says so', async () => {
    const file = (text: string, size = text.length) => ({ size, text: async () => text });
    const cases: Array<[string, ReturnType<typeof file>, boolean]> = [
      ['an exported arena', file(arenaText), true],
      ['not an arena', file('<html>'), false],
      ['too big to read', file('{', MaxArenaBytes + 1), false],
      ['unreadable', { size: 10, text: async () => Promise.reject(new Error('gone')) }, false],
    ];
    for (const [name, picked, taken] of cases) {
      const { panel, named } = setup();
      await panel.importFile(picked);
      assert.equal(named('takeText').length, name === 'too big to read' || name === 'unreadable' ? 0 : 1, name);
      assert.equal(panel.notice?.text ?? null, taken ? null : NotArenaFileNote, name);
      assert.equal(panel.nameText, taken ? 'From a file' : 'Zinnober', name);
    }
  });
});
