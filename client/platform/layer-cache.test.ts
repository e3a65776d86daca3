import assert from 'node:assert/strict';
import { test } from 'node:test';

import { execute, Op, type DrawContext } from './canvas-executor';
import { FilteredPictures } from './filtered-pictures';
import { LayerCache, type LayerTarget } from './layer-cache';

type Matrix = { a: number; b: number; c: number; d: number; e: number; f: number };

/** A context that logs its calls and keeps a transform; surfaces are contexts of the same kind. */
class FakeContext implements LayerTarget {
  imageSmoothingEnabled = true;
  m: Matrix = { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 };
  constructor(
    readonly name: string,
    readonly log: string[],
  ) {}
  getTransform(): Matrix {
    return { ...this.m };
  }
  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void {
    this.m = { a, b, c, d, e, f };
    this.log.push(`${this.name} setTransform(${[a, b, c, d, e, f].join(',')})`);
  }
  private readonly saved: Matrix[] = [];
  save(): void {
    this.saved.push(this.m);
    this.log.push(`${this.name} save`);
  }
  restore(): void {
    this.m = this.saved.pop() ?? this.m;
    this.log.push(`${this.name} restore`);
  }
  drawImage(image: CanvasImageSource, dx: number, dy: number): void {
    this.log.push(`${this.name} drawImage(${String(image)},${dx},${dy})`);
  }
}

function surfaces(log: string[]): { make: (w: number, h: number) => { canvas: CanvasImageSource; ctx: FakeContext } } {
  let made = 0;
  return {
    make: (w, h) => {
      made += 1;
      const name = `surface${made}`;
      log.push(`new ${name} ${w}x${h}`);
      return { canvas: { toString: () => name } as unknown as CanvasImageSource, ctx: new FakeContext(name, log) };
    },
  };
}

test('a layer is drawn once, then copied at whole pixels while its key and transform stay', () => {
  const log: string[] = [];
  const cache = new LayerCache<FakeContext>(surfaces(log).make);
  const screen = new FakeContext('screen', log);
  screen.m = { a: 1.5, b: 0, c: 0, d: 1.5, e: 10.25, f: 0 };
  let drawn = 0;
  const draw = (into: FakeContext): void => {
    drawn += 1;
    into.log.push(`${into.name} draws`);
  };
  for (let frame = 0; frame < 3; frame++) assert.equal(cache.show(screen, 7, 0, 0, 960, 540, draw), true);
  assert.equal(drawn, 1);
  assert.deepEqual(log.slice(0, 3), [
    // 960 × 1.5 units from x = 10.25: pixels 10 to 1451 (the fraction kept inside the surface).
    'new surface1 1441x810',
    'surface1 setTransform(1.5,0,0,1.5,0.25,0)',
    'surface1 draws',
  ]);
  const blit = ['screen save', 'screen setTransform(1,0,0,1,0,0)', 'screen drawImage(surface1,10,0)', 'screen restore'];
  assert.deepEqual(log.slice(3), [...blit, ...blit, ...blit]);
});

test('a new key, scale or fraction of a pixel draws anew; the oldest surface goes first', () => {
  const log: string[] = [];
  const cache = new LayerCache<FakeContext>(surfaces(log).make, 2);
  const screen = new FakeContext('screen', log);
  const draws: string[] = [];
  const show = (key: number, a: number, e: number): void => {
    screen.m = { a, b: 0, c: 0, d: a, e, f: 0 };
    cache.show(screen, key, 0, 0, 100, 100, (into) => draws.push(into.name));
  };
  show(1, 1, 0); // surface1
  show(1, 1, 0); // kept
  show(2, 1, 0); // surface2: another key
  show(1, 2, 0); // surface3: another scale; surface1 (key 1 at scale 1) goes
  show(1, 2, 3); // kept: a whole-pixel move
  show(1, 2, 3.5); // surface4: another fraction; surface2 goes
  show(1, 1, 0); // surface5: drawn again after it went
  assert.deepEqual(draws, ['surface1', 'surface2', 'surface3', 'surface4', 'surface5']);
});

test('a world shaken by whole pixels meets the layer it drew unshaken, whatever the rounding', () => {
  const log: string[] = [];
  const cache = new LayerCache<FakeContext>(surfaces(log).make);
  const screen = new FakeContext('screen', log);
  let drawn = 0;
  // The display list's single-precision scale of 4/3 and shakes of 2.25, -0.75 and 1.5 units:
  // 3, -1 and 2 pixels, give or take a ten-millionth (-1.00000003 once floored is -2).
  const scale = Math.fround(4 / 3);
  for (const pixels of [0, 3, -1, 2, 3]) {
    const shake = Math.fround(pixels / scale);
    screen.m = { a: scale, b: 0, c: 0, d: scale, e: scale * shake, f: scale * shake };
    assert.equal(cache.show(screen, 3, 0, 0, 960, 540, () => (drawn += 1)), true);
  }
  assert.equal(drawn, 1);
  assert.deepEqual(
    log.filter((line) => line.startsWith('new ')),
    ['new surface1 1280x720'],
  );
});

test('a stamp is drawn once and copied wherever it lies, at a fraction of a pixel; layers keep their own room', () => {
  const log: string[] = [];
  const cache = new LayerCache<FakeContext>(surfaces(log).make, 1, 2);
  const screen = new FakeContext('screen', log);
  screen.m = { a: 2, b: 0, c: 0, d: 2, e: 0.5, f: 0 };
  const draws: string[] = [];
  const stamp = (key: number, x: number, y: number): boolean =>
    cache.show(screen, key, x, y, 10, 20, (into) => draws.push(into.name), true);
  stamp(5, 100, 40); // surface1: 20 × 40 pixels and a pixel of margin all round
  stamp(5, 103.3, 41.7); // kept: moved by a fraction
  cache.show(screen, 9, 0, 0, 960, 540, (into) => draws.push(into.name)); // surface2: a layer
  stamp(5, 0, 0); // kept: the layer did not push it out
  stamp(6, 0, 0); // surface3: another key
  stamp(7, 0, 0); // surface4: the stamps' room is 2, so key 5 goes
  stamp(5, 0, 0); // surface5
  assert.deepEqual(draws, ['surface1', 'surface2', 'surface3', 'surface4', 'surface5']);
  assert.deepEqual(log.slice(0, 2), ['new surface1 22x42', 'surface1 setTransform(2,0,0,2,-199,-79)']);
  const blits = log.filter((line) => line.startsWith('screen drawImage'));
  assert.deepEqual(blits.slice(0, 2), ['screen drawImage(surface1,199.5,79)', 'screen drawImage(surface1,206.1,82.4)']);
});

test('a turned or mirrored transform or an empty box leaves the layer to be drawn in place', () => {
  const cases: Array<[string, Matrix, number]> = [
    ['turned', { a: 0, b: 1, c: -1, d: 0, e: 0, f: 0 }, 100],
    ['mirrored', { a: -1, b: 0, c: 0, d: 1, e: 0, f: 0 }, 100],
    ['empty box', { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }, 0],
  ];
  for (const [name, m, w] of cases) {
    const log: string[] = [];
    const cache = new LayerCache<FakeContext>(surfaces(log).make);
    const screen = new FakeContext('screen', log);
    screen.m = m;
    assert.equal(cache.show(screen, 1, 0, 0, w, 100, () => assert.fail('drawn into a surface')), false, name);
    assert.deepEqual(log, [], name);
  }
});

test('the executor skips a kept layer and runs its commands in place when none can be kept', () => {
  const layerList = [Op.Layer, 0, 9, 0, 0, 960, 540, 5, Op.FillRect, 1, 2, 3, 4, Op.Fill];
  const list = new Float32Array(layerList);
  const calls = (ctx: Record<string, unknown>): string[] => ctx['calls'] as string[];
  const context = (): DrawContext => {
    const log: string[] = [];
    const target: Record<string, unknown> = { calls: log, imageSmoothingEnabled: true };
    return new Proxy(target, {
      get: (t, key: string) => (key in t ? t[key] : (...args: unknown[]) => log.push(`${key}(${args.join(',')})`)),
    }) as unknown as DrawContext;
  };
  // No surfaces: the commands run on the screen.
  const inPlace = context();
  execute(inPlace, list, [], [], new FilteredPictures(() => null), new LayerCache<DrawContext>(() => null));
  assert.deepEqual(calls(inPlace as never).slice(-2), ['fillRect(1,2,3,4)', 'fill()']);
  // With surfaces: drawn once into one, then the screen only copies it; the fill after the
  // layer still runs on the screen.
  const inner = context();
  const cache = new LayerCache<DrawContext>(() => ({ canvas: 'S' as unknown as CanvasImageSource, ctx: inner }));
  const screen = context();
  (screen as unknown as { getTransform: () => Matrix }).getTransform = () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 });
  for (let frame = 0; frame < 2; frame++) execute(screen, new Float32Array([...layerList, Op.Stroke]), [], [], undefined, cache);
  assert.deepEqual(calls(inner as never), ['setTransform(1,0,0,1,0,0)', 'fillRect(1,2,3,4)']);
  const blit = ['save()', 'setTransform(1,0,0,1,0,0)', 'drawImage(S,0,0)', 'restore()'];
  assert.deepEqual(calls(screen as never), [...blit, 'fill()', 'stroke()', ...blit, 'fill()', 'stroke()']);
});
