import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { cssColor, execute, Op, type DrawContext } from './canvas-executor';
import { FilteredPictures } from './filtered-pictures';
import { LayerCache } from './layer-cache';

/** A context that records every call and property write as text. */
function recorder(): { ctx: DrawContext; log: string[] } {
  const log: string[] = [];
  const gradient = { addColorStop: (o: number, c: string) => log.push(`stop ${o} ${c}`) };
  const target: Record<string, unknown> = {
    createLinearGradient: (...a: number[]) => (log.push(`linear ${a.join(' ')}`), gradient),
    createRadialGradient: (...a: number[]) => (log.push(`radial ${a.join(' ')}`), gradient),
  };
  const ctx = new Proxy(target, {
    get: (t, key: string) =>
      key in t ? t[key] : (...args: unknown[]) => log.push(`${key}(${args.map(String).join(',')})`),
    set: (_t, key: string, value: unknown) => {
      log.push(`${key}=${typeof value === 'object' ? 'gradient' : String(value)}`);
      return true;
    },
  });
  return { ctx: ctx as unknown as DrawContext, log };
}

const sheet = { width: 256, height: 256 } as unknown as CanvasImageSource;

test('colours are formatted once per distinct value and clamped', () => {
  assert.equal(cssColor(142, 207, 224, 0.35), 'rgba(142,207,224,0.35)');
  assert.equal(cssColor(255, 80, 60, 1.7), 'rgba(255,80,60,1)');
  assert.equal(cssColor(8, 9, 12, -0.2), 'rgba(8,9,12,0)');
});

test('sprites draw their frame, wrap negative frames and mirror about the box centre', () => {
  const cases: Array<{ frame: number; mirrored: number; expect: string[] }> = [
    { frame: 3, mirrored: 0, expect: ['drawImage([object Object],128,128,128,128,10,20,52,62)'] },
    { frame: -1, mirrored: 0, expect: ['drawImage([object Object],128,128,128,128,10,20,52,62)'] },
    { frame: 4, mirrored: 0, expect: ['drawImage([object Object],0,0,128,128,10,20,52,62)'] },
    {
      frame: 1,
      mirrored: 1,
      expect: ['translate(36,0)', 'scale(-1,1)', 'translate(-36,0)', 'drawImage([object Object],128,0,128,128,10,20,52,62)'],
    },
  ];
  for (const { frame, mirrored, expect } of cases) {
    const { ctx, log } = recorder();
    execute(ctx, new Float32Array([Op.Sprite, 0, frame, 10, 20, 52, 62, mirrored, -1, -1]), [], [sheet]);
    assert.deepEqual(log, ['save()', ...expect, 'restore()'], `frame ${frame}`);
  }
});

test('a missing sheet is a teal box with the sprite options applied', () => {
  const { ctx, log } = recorder();
  const list = new Float32Array([Op.Sprite, 2, 0, 1, 2, 3, 4, 0, 0.5, 0]);
  execute(ctx, list, ['brightness(2.2)'], [sheet, sheet, null]);
  assert.deepEqual(log, [
    'save()',
    'globalAlpha=0.5',
    'filter=brightness(2.2)',
    'fillStyle=#7ec8c4',
    'fillRect(1,2,3,4)',
    'restore()',
  ]);
});

test('a missing picture falls back to the fill colour it carries', () => {
  const { ctx, log } = recorder();
  execute(ctx, new Float32Array([Op.Image, 5, 0, 0, 960, 540, 12, 16, 22, 1]), [], []);
  assert.deepEqual(log, ['fillStyle=rgba(12,16,22,1)', 'fillRect(0,0,960,540)']);
});

test('paths, gradients, dashes and text replay in order', () => {
  const { ctx, log } = recorder();
  const list = new Float32Array([
    Op.LinearGradient, 0, 0, 0, 540, 2, 0, 8, 9, 12, 0.18, 1, 8, 9, 12, 0.35,
    Op.BeginPath, Op.Rect, 0, 0, 960, 540, Op.Arc, 100, 100, 148, 0, 6.25, 0, Op.FillEvenOdd,
    Op.LineDash, 2, 6, 6, Op.LineCap, 1, Op.Font, 0, Op.TextAlign, 1, Op.FillText, 1, 480, 20,
  ]);
  execute(ctx, list, ['700 11px Outfit, sans-serif', 'KING 2/4'], []);
  assert.deepEqual(log, [
    'linear 0 0 0 540',
    'stop 0 rgba(8,9,12,0.18)',
    'stop 1 rgba(8,9,12,0.35)',
    'fillStyle=gradient',
    'beginPath()',
    'rect(0,0,960,540)',
    'arc(100,100,148,0,6.25,false)',
    'fill(evenodd)',
    'setLineDash(6,6)',
    'lineCap=round',
    'font=700 11px Outfit, sans-serif',
    'textAlign=center',
    'fillText(KING 2/4,480,20)',
  ]);
});

test('an unknown opcode is reported, not skipped silently', () => {
  const { ctx } = recorder();
  assert.throws(() => execute(ctx, new Float32Array([250]), [], []), /unknown opcode 250/);
});

/** Filtered copies that record what they were asked for and hand out named stand-ins. */
function copyRecorder(): { copies: FilteredPictures; made: string[] } {
  const made: string[] = [];
  const copies = new FilteredPictures((width, height) => {
    const name = `copy${made.length + 1}`;
    const canvas = { width, height, toString: () => name } as unknown as CanvasImageSource;
    const surface = {
      canvas,
      ctx: {
        filter: 'none',
        drawImage: () => made.push(`${surface.ctx.filter} ${width}x${height}`),
      },
    };
    return surface;
  });
  return { copies, made };
}

test('filters select filtered copies and never stay on the context', () => {
  const strings = ['brightness(2.4)', 'hue-rotate(18deg) saturate(1.2)', 'none'];
  const sprite = (filter: number): number[] => [Op.Sprite, 0, 0, 0, 0, 52, 62, 0, -1, filter];
  const cases: Array<{ name: string; list: number[]; draws: string[]; made: string[]; filterWrites?: string[] }> = [
    { name: 'no filter draws the sheet', list: sprite(-1), draws: ['[object Object]'], made: [] },
    { name: "a sprite's own filter", list: sprite(1), draws: ['copy1'], made: ['hue-rotate(18deg) saturate(1.2) 256x256'] },
    {
      name: "the context's filter, until reset",
      list: [Op.Filter, 0, ...sprite(-1), Op.Filter, 2, ...sprite(-1)],
      draws: ['copy1', '[object Object]'],
      made: ['brightness(2.4) 256x256'],
    },
    {
      name: "a sprite's own filter replaces the context's",
      list: [Op.Filter, 0, ...sprite(1)],
      draws: ['copy1'],
      made: ['hue-rotate(18deg) saturate(1.2) 256x256'],
    },
    {
      name: 'restore brings back the filter saved with the context',
      list: [Op.Filter, 0, Op.Save, Op.Filter, 2, ...sprite(-1), Op.Restore, ...sprite(-1)],
      draws: ['[object Object]', 'copy1'],
      made: ['brightness(2.4) 256x256'],
    },
    {
      name: 'one copy per picture and filter, however often drawn',
      list: [...sprite(0), ...sprite(1), ...sprite(0), ...sprite(1)],
      draws: ['copy1', 'copy2', 'copy1', 'copy2'],
      made: ['brightness(2.4) 256x256', 'hue-rotate(18deg) saturate(1.2) 256x256'],
    },
    {
      name: 'a shape under a filter gets it for that one draw',
      list: [Op.Filter, 0, Op.FillRect, 1, 2, 3, 4, Op.Filter, 2, Op.FillRect, 1, 2, 3, 4],
      draws: [],
      made: [],
      filterWrites: ['filter=brightness(2.4)', 'fillRect(1,2,3,4)', 'filter=none', 'fillRect(1,2,3,4)'],
    },
  ];
  for (const { name, list, draws, made: expectMade, filterWrites } of cases) {
    const { ctx, log } = recorder();
    const { copies, made } = copyRecorder();
    execute(ctx, new Float32Array(list), strings, [sheet], copies);
    const drawn = log.filter((line) => line.startsWith('drawImage')).map((line) => line.slice(10).split(',')[0]);
    assert.deepEqual(drawn, draws, name);
    assert.deepEqual(made, expectMade, name);
    if (filterWrites) {
      assert.deepEqual(log.filter((line) => line.startsWith('filter') || line.startsWith('fillRect')), filterWrites, name);
    } else {
      assert.ok(!log.some((line) => line.startsWith('filter')), `${name}: no filter on the context`);
    }
  }
});

test('without a surface for copies the filter goes on the context for the draw', () => {
  const { ctx, log } = recorder();
  const list = new Float32Array([Op.Filter, 0, Op.Sprite, 0, 0, 1, 2, 3, 4, 0, -1, -1, Op.Image, 0, 0, 0, 9, 9, 0, 0, 0, 1]);
  execute(ctx, list, ['brightness(2.4)'], [sheet], new FilteredPictures(() => null));
  assert.deepEqual(log, [
    'save()',
    'filter=brightness(2.4)',
    'drawImage([object Object],0,0,128,128,1,2,3,4)',
    'restore()',
    'filter=brightness(2.4)',
    'drawImage([object Object],0,0,9,9)',
    'filter=none',
  ]);
});

test("the page's opcodes are the core's, in the same order", () => {
  const header = readFileSync('game/render/display_list.hpp', 'utf8');
  const body = /enum class Op : std::uint8_t \{([\s\S]*?)\};/.exec(header)?.[1] ?? '';
  const core = [...body.matchAll(/^\s*(\w+),/gm)].map((match) => match[1]);
  const page = Object.keys(Op).filter((key) => Number.isNaN(Number(key)));
  assert.ok(core.length > 30, 'the core list was read');
  assert.deepEqual(page, core);
});

// The core's side of this fixture is tests/render/every_opcode_test.cpp: the list it writes with
// every opcode once. Replayed here, its operands must land in the right canvas calls.
test("the core's list of every opcode replays into the fixture's canvas calls", () => {
  const fixture = JSON.parse(readFileSync('tests/render/every_opcode.json', 'utf8')) as {
    strings: string[];
    list: number[][];
    calls: string[];
  };
  const { ctx, log } = recorder();
  const noSurfaces = new LayerCache<DrawContext>(() => null);
  execute(ctx, new Float32Array(fixture.list.flat()), fixture.strings, [sheet, null], new FilteredPictures(() => null), noSurfaces);
  const used = new Set(fixture.list.map((command) => command[0]));
  assert.equal(used.size, Object.keys(Op).length / 2, 'every opcode is in the fixture');
  assert.deepEqual(log, fixture.calls);
});
