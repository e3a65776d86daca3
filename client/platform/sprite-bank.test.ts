import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PictureUrls, SpriteBank } from './sprite-bank';

test('the bank loads 23 pictures in order, sheets before backgrounds', () => {
  assert.equal(PictureUrls.length, 23);
  assert.equal(PictureUrls[0], '/sprites/p1-idle.png');
  assert.equal(PictureUrls[15], '/sprites/explode.png');
  assert.equal(PictureUrls[16], '/maps/crypt.jpg');
  assert.equal(PictureUrls[22], '/maps/title.jpg');
});

test('progress counts every settled load, failures included, and ready follows the last', async () => {
  const fake = { width: 256, height: 256 } as unknown as CanvasImageSource;
  const bank = new SpriteBank(async (url) => {
    if (url.includes('bat')) return null;
    if (url.includes('storm')) throw new Error('network');
    return fake;
  });
  const seen: Array<[number, number]> = [];
  const loading = bank.load((done, total) => seen.push([done, total]));
  assert.equal(bank.ready, false);
  await loading;
  assert.equal(bank.ready, true);
  assert.deepEqual(seen[0], [0, 23]);
  assert.deepEqual(seen.at(-1), [23, 23]);
  assert.equal(seen.length, 24);
  assert.equal(bank.sheet('bat'), null);
  assert.equal(bank.bg('storm'), null);
  assert.equal(bank.sheet('slime'), fake);
  assert.equal(bank.bg('title'), fake);
});
