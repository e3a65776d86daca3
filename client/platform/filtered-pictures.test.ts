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
