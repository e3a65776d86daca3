import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FirstScreenPictures, PictureUrls, SheetList } from './picture-loads';
import { SpriteBank } from './sprite-bank';

test('the bank loads 23 pictures in order, sheets before backgrounds', () => {
  assert.equal(PictureUrls.length, 23);
  assert.equal(PictureUrls[0], '/sprites/p1-idle.png');
  assert.equal(PictureUrls[15], '/sprites/explode.png');
  assert.equal(PictureUrls[16], '/maps/crypt.webp');
  assert.equal(PictureUrls[22], '/maps/title.webp');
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

test('the first screen loads the menu backdrop alone, and loading the rest asks for no picture twice', async () => {
  const asked: string[] = [];
  const bank = new SpriteBank(async (url) => {
    asked.push(url);
    return { url } as unknown as CanvasImageSource;
  });
  await Promise.all(bank.loadEach(FirstScreenPictures));
  assert.deepEqual(asked, ['/maps/title.webp']);
  assert.equal(bank.ready, false);
  assert.ok(bank.bg('title'));
  assert.equal(bank.bg('crypt'), null);
  const seen: Array<[number, number]> = [];
  await bank.load((done, total) => seen.push([done, total]));
  assert.equal(bank.ready, true);
  assert.deepEqual([...asked].sort(), [...PictureUrls].sort());
  assert.deepEqual(seen.at(-1), [23, 23]);
});

test('backgrounds are swapped for decoded copies one idle moment at a time; sheets stay', async () => {
  const pictureOf = (url: string) => ({ url }) as unknown as CanvasImageSource;
  const bank = new SpriteBank(async (url) => (url.includes('moss') ? null : pictureOf(url)));
  await bank.load();
  const loaded = [...bank.pictures];
  const idle: Array<() => void> = [];
  const decoded: string[] = [];
  bank.decodeAhead(
    (work) => idle.push(work),
    async (picture) => {
      const { url } = picture as unknown as { url: string };
      decoded.push(url);
      if (url.includes('storm')) return null; // could not decode: the image stays
      if (url.includes('night')) bank.pictures[SheetList.length + 5] = pictureOf('swapped meanwhile');
      return pictureOf(`${url} decoded`);
    },
  );
  const settle = () => new Promise((done) => setTimeout(done, 0));
  let moments = 0;
  while (idle.length > 0) {
    assert.equal(idle.length, 1, 'one decode at a time');
    idle.shift()!();
    moments += 1;
    await settle();
  }
  assert.equal(moments, 7, 'one idle moment per background');
  assert.deepEqual(
    decoded,
    ['crypt', 'ember', 'crystal', 'storm', 'night', 'title'].map((name) => `/maps/${name}.webp`),
  );
  assert.deepEqual(bank.pictures.slice(0, SheetList.length), loaded.slice(0, SheetList.length));
  const urls = bank.pictures
    .slice(SheetList.length)
    .map((picture) => (picture as unknown as { url: string } | null)?.url ?? null);
  assert.deepEqual(urls, [
    '/maps/crypt.webp decoded',
    '/maps/ember.webp decoded',
    null, // moss never loaded
    '/maps/crystal.webp decoded',
    '/maps/storm.webp',
    'swapped meanwhile',
    '/maps/title.webp decoded',
  ]);
});
