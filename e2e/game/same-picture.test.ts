// The executor's shortcuts must not change the picture. Tinted and flashing sprites are drawn
// from filtered copies of their sheets instead of through a filter on the context, and the
// ground's layers and the archers' glows are copied from surfaces instead of drawn: a live
// four-archer frame and, for each tint and flash, every sheet under it are replayed in the real
// page both ways, and the pixels compared.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, openGame } from '../harness';
import { pageBundle } from '../page-bundle';
import { busyPads, play, waitForGame, watch } from './game-page';
import type { ReplayLab } from './replay-lab';

const session = hostAndBrowser();

interface Difference {
  pixels: number;
  /** Pixels more than 2 apart in some channel. */
  differing: number;
  /** Differing pixels with no match within 24 in their 3 × 3 neighbourhood either. */
  unmatched: number;
  maxChannel: number;
  tinted: number;
}

// A player colour, the king's and a rival's tint; the archers' and the enemies' hit flash.
const Tints = [
  'hue-rotate(158deg) saturate(1.32)',
  'hue-rotate(-20deg) saturate(1.4) brightness(1.15)',
  'hue-rotate(-30deg) saturate(1.2)',
];
const Flashes = ['brightness(2.2)', 'brightness(2.4)'];

test('filtered copies show the same picture as a filter on the context', async () => {
  const { page, context, errors } = await openGame(session.browser, { width: 1280, height: 720 });
  // Four pads make four archers, each with its own tint.
  await page.addInitScript(busyPads);
  await page.reload();
  await waitForGame(page);
  await page.addScriptTag({ content: await pageBundle('e2e/game/replay-lab.ts') });
  await play(page, 'duel-local');
  await watch(page, 60);

  const compare = (scene: 'live' | 'grid', tints: string[]): Promise<Difference> =>
    page.evaluate(
      ([which, filters]) => {
        const w = window as unknown as ReplayLab;
        const live = w.capture();
        const pictures = live.pictures;
        let { list, strings, canvas } = live;
        if (which !== 'live') {
          // Every sheet under the filter: its own filter on the top row (mirrored, half
          // transparent on every third column), the context's on the bottom row.
          const ops = w.replayOps as unknown as Record<string, number>;
          const values: number[] = [ops['SetTransform']!, 4 / 3, 0, 0, 4 / 3, 0, 0, ops['Smoothing']!, 1];
          strings = filters;
          canvas = document.createElement('canvas');
          canvas.width = (64 * 16 * 4) / 3;
          canvas.height = (64 * 2 * 4) / 3;
          for (let sheet = 0; sheet < 16; sheet++) {
            const alpha = sheet % 3 === 0 ? 0.5 : -1;
            values.push(ops['Sprite']!, sheet, sheet, sheet * 64, 0, 52, 62, 1, alpha, 0);
            values.push(ops['Save']!, ops['Filter']!, 0);
            values.push(ops['Sprite']!, sheet, sheet + 1, sheet * 64, 64, 52, 62, 0, -1, -1);
            values.push(ops['Restore']!);
          }
          list = new Float32Array(values);
        }
        const before = w.replay(canvas, list, strings, pictures, false);
        const after = w.replay(canvas, list, strings, pictures, true);
        const untinted = strings.map((s) => (/^(hue-rotate|brightness|saturate)/.test(s) ? 'none' : s));
        const plain = w.replay(canvas, list, untinted, pictures, true);
        const width = canvas.width;
        const channelGap = (a: Uint8ClampedArray, i: number, b: Uint8ClampedArray, j: number): number =>
          Math.max(
            Math.abs(a[i]! - b[j]!),
            Math.abs(a[i + 1]! - b[j + 1]!),
            Math.abs(a[i + 2]! - b[j + 2]!),
            Math.abs(a[i + 3]! - b[j + 3]!),
          );
        let differing = 0;
        let shifted = 0;
        let maxChannel = 0;
        let tinted = 0;
        for (let i = 0; i < before.length; i += 4) {
          const gap = channelGap(before, i, after, i);
          maxChannel = Math.max(maxChannel, gap);
          if (channelGap(before, i, plain, i) > 16) tinted += 1;
          if (gap <= 2) continue;
          differing += 1;
          // Filters on the context may place the picture a fraction of a pixel apart: a pixel
          // whose match lies one pixel away is a shift, not a different colour.
          let near = gap;
          for (let dy = -1; dy <= 1; dy++) {
            for (let dx = -1; dx <= 1; dx++) {
              const j = i + 4 * (dy * width + dx);
              if (j >= 0 && j < before.length) near = Math.min(near, channelGap(before, j, after, i));
            }
          }
          if (near > 24) shifted += 1;
        }
        return { pixels: before.length / 4, differing, unmatched: shifted, maxChannel, tinted };
      },
      [scene, tints] as const,
    );

  const results: Record<string, Difference> = { live: await compare('live', []) };
  for (const filter of [...Tints, ...Flashes]) results[filter] = await compare('grid', [filter]);
  console.log(JSON.stringify(results));
  for (const [name, d] of Object.entries(results)) {
    // The filter did something, so the comparison means something ...
    assert.ok(d.tinted > 500, `${name}: the filter changes ${d.tinted} pixels`);
    // ... and the copies give the same picture. Scaled sprites are resampled before a context
    // filter but after a copy's, and the filters clamp, so colours may part where two colours
    // meet; every other pixel must match one of its neighbours. The white flashes clamp most;
    // the live frame has every tint at once, scaled, and sometimes a flash among them.
    const share = Flashes.includes(name) ? 0.08 : name === 'live' ? 0.03 : 0.01;
    assert.ok(d.unmatched / d.tinted < share, `${name}: ${d.unmatched} of ${d.tinted} pixels unmatched`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('the ground and the glows drawn once into layers show the same picture as drawn every frame', async () => {
  // A window whose letterbox puts the arena a fraction of a pixel down the screen.
  const { page, context, errors } = await openGame(session.browser, { width: 1000, height: 700 });
  await waitForGame(page);
  await page.addScriptTag({ content: await pageBundle('e2e/game/replay-lab.ts') });
  await play(page, 'ascent', 'floor-3');
  await watch(page, 30);
  const d = await page.evaluate(() => {
    const lab = window as unknown as ReplayLab;
    const { list, strings, pictures, canvas } = lab.capture();
    const drawn = lab.replay(canvas, list, strings, pictures, true, false);
    const layered = lab.replay(canvas, list, strings, pictures, true, true);
    let differing = 0;
    let maxChannel = 0;
    for (let i = 0; i < drawn.length; i++) {
      const gap = Math.abs(drawn[i]! - layered[i]!);
      maxChannel = Math.max(maxChannel, gap);
      if (gap > 2) differing += 1;
    }
    const layers = lab.layersMade;
    return { pixels: drawn.length / 4, differing, maxChannel, layers };
  });
  console.log(JSON.stringify(d));
  assert.equal(d.layers, 4, 'the background, the platforms and the archer\'s glow and ring were drawn into surfaces');
  // Drawn onto a clear surface first, a layer is blended in another order, and a stamp is
  // resampled where it lies at a fraction of a pixel: a few pixels apart by a few steps.
  const detail = `${d.differing} of ${d.pixels} pixels differ, by up to ${d.maxChannel}`;
  assert.ok(d.maxChannel <= 8 && d.differing < d.pixels / 500, detail);
  assert.deepEqual(errors, []);
  await context.close();
});

test('backgrounds decoded ahead are the same pictures, made without a second download', async () => {
  const { page, context, errors } = await openGame(session.browser, { width: 1280, height: 720 });
  await waitForGame(page);
  type Bank = { sprites: { pictures: Array<CanvasImageSource | null> } };
  await page.waitForFunction(
    () => {
      const { pictures } = (window.belvane!.test.shell() as unknown as Bank).sprites;
      return pictures.slice(16).every((picture) => picture instanceof ImageBitmap);
    },
    undefined,
    { timeout: 20_000, polling: 100 },
  );
  const d = await page.evaluate(async () => {
    const { pictures } = (window.belvane!.test.shell() as unknown as Bank).sprites;
    const pixels = (picture: CanvasImageSource): Uint8ClampedArray => {
      const canvas = document.createElement('canvas');
      canvas.width = 1792;
      canvas.height = 1008;
      const ctx = canvas.getContext('2d')!;
      ctx.drawImage(picture, 0, 0);
      return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    };
    let maxChannel = 0;
    const names = ['crypt', 'ember', 'moss', 'crystal', 'storm', 'night', 'title'];
    for (const [i, name] of names.entries()) {
      const image = new Image();
      image.src = `/maps/${name}.webp`;
      await image.decode();
      const [want, got] = [pixels(image), pixels(pictures[16 + i]!)];
      for (let k = 0; k < want.length; k++) maxChannel = Math.max(maxChannel, Math.abs(want[k]! - got[k]!));
    }
    const fetched = performance
      .getEntriesByType('resource')
      .filter((entry) => entry.name.includes('/maps/') && (entry as PerformanceResourceTiming).initiatorType === 'fetch')
      .map((entry) => (entry as PerformanceResourceTiming).transferSize);
    return { maxChannel, fetched };
  });
  assert.equal(d.maxChannel, 0, 'each bitmap holds the very pixels of its image');
  assert.deepEqual(d.fetched, [0, 0, 0, 0, 0, 0, 0], "the bytes came from the browser's cache");
  assert.deepEqual(errors, []);
  await context.close();
});
