import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FilteredPictures } from './filtered-pictures';

/** Pictures of a given size, and surfaces that log what was drawn into them through which filter. */
function setup(): { copies: FilteredPictures; renders: string[]; sheet: (name: string) => CanvasImageSource } {
  const renders: string[] = [];
  const copies = new FilteredPictures((width, height) => {
    const canvas = { width, height } as unknown as CanvasImageSource;
    const ctx = {
      filter: 'none',
      drawImage(image: CanvasImageSource): void {
        renders.push(`${(image as unknown as { name: string }).name} ${this.filter}`);
      },
    };
    return { canvas, ctx };
  });
  const sheet = (name: string) => ({ name, width: 64, height: 32 }) as unknown as CanvasImageSource;
  return { copies, renders, sheet };
}

test('prepared copies are made one per idle moment, in order, passing over missing pictures', () => {
  const { copies, renders, sheet } = setup();
  const idle: Array<() => void> = [];
  const pictures = [sheet('idle'), null, sheet('run')];
  copies.prepare(
    [
      [0, 'hue-rotate(18deg)'],
      [1, 'hue-rotate(18deg)'], // did not load
      [2, 'brightness(2.2)'],
      [7, 'brightness(2.2)'], // no such picture
    ],
    pictures,
    (work) => idle.push(work),
  );
  assert.equal(renders.length, 0, 'nothing before the first idle moment');
  idle.shift()?.();
  assert.deepEqual(renders, ['idle hue-rotate(18deg)']);
  idle.shift()?.();
  assert.deepEqual(renders, ['idle hue-rotate(18deg)', 'run brightness(2.2)']);
  idle.shift()?.();
  assert.equal(idle.length, 0, 'done once the list is');
  assert.equal(renders.length, 2);

  // Drawing later uses the prepared copies: nothing is rendered again.
  assert.ok(copies.get(pictures[0]!, 'hue-rotate(18deg)'));
  assert.ok(copies.get(pictures[2]!, 'brightness(2.2)'));
  assert.equal(renders.length, 2);
});

test('without a working context filter, copies are made from the pixels, and the context filter is never set', () => {
  // A 2 x 1 picture: red and half-clear green.
  const picture = { width: 2, height: 1, pixels: [255, 0, 0, 255, 0, 200, 0, 128] };
  const filterSets: string[] = [];
  const copies = new FilteredPictures(
    (width, height) => {
      let data = new Uint8ClampedArray(width * height * 4);
      const ctx = {
        get filter(): string {
          return 'none';
        },
        set filter(value: string) {
          filterSets.push(value);
        },
        drawImage(image: CanvasImageSource): void {
          data = new Uint8ClampedArray((image as unknown as typeof picture).pixels);
        },
        getImageData: () => ({ data: new Uint8ClampedArray(data), width, height }) as unknown as ImageData,
        putImageData(image: ImageData): void {
          data = new Uint8ClampedArray(image.data);
        },
      };
      return { canvas: { pixels: () => [...data] } as unknown as CanvasImageSource, ctx };
    },
    () => false,
  );
  const pixelsOf = (filter: string): number[] =>
    (copies.get(picture as unknown as CanvasImageSource, filter) as unknown as { pixels(): number[] }).pixels();
  assert.deepEqual(pixelsOf('brightness(2.2)'), [255, 0, 0, 255, 0, 255, 0, 128]);
  assert.deepEqual(pixelsOf('saturate(0)'), [54, 54, 54, 255, 143, 143, 143, 128]);
  // A filter that is no colour map leaves the copy as the picture.
  assert.deepEqual(pixelsOf('blur(3px)'), picture.pixels);
  assert.deepEqual(filterSets, []);
});
