// A smoke run in WebKit (the engine of Safari and of every iPhone browser), on demand and not in
// ./test: the page boots with every picture, the archers' tints differ although the engine's
// canvas has no filter, and a versus-AI match takes a held key. See the README for running it.
// Writes what the player sees to build/figures/webkit-match.png.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { origin, startHost, type Host } from '../harness';
import { WebKit } from './webkit-driver';

let host: Host;
let webkit: WebKit;

before(async () => {
  host = await startHost();
  webkit = await WebKit.start();
});

after(async () => {
  await webkit?.close();
  await host?.stop();
});

test('the page boots, tints its archers without canvas filters and plays a match', async () => {
  await webkit.goto(`${origin}/`);
  await webkit.until("return window.belvane !== undefined && !!document.querySelector('#loading.done')", 'the game');
  // The sheets and the arena backgrounds load once the menu shows.
  await webkit.until('return window.belvane.test.sprites().every(Boolean)', 'every picture');

  // The four archer colours of the idle sheet, from pixels where the engine has no filter.
  const tints = await webkit.script<string[]>(`
    const copies = window.belvane.test.filteredCopies().filter((c) => c.picture === 0 && c.filter.startsWith('hue'));
    return copies.map((c) => c.png);
  `);
  assert.equal(tints.length, 4);
  assert.equal(new Set(tints).size, 4, 'four different tints');

  await webkit.script("window.belvane.test.play('duel-ai', 'duel')");
  await webkit.until("return window.belvane.dump().screen === 'playing'", 'the match');
  // Past the spawn delay (0.4 s: thirty of the page's frames) and standing at the same height
  // over five frames in a row, counted by the page itself.
  await webkit.script(`
    const rest = (window.__rest = { frames: 0, still: 0, y: NaN });
    const count = () => {
      const y = window.belvane.getY();
      rest.still = y === rest.y ? rest.still + 1 : 0;
      rest.y = y;
      rest.frames += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  `);
  await webkit.until('return window.__rest.frames >= 30 && window.__rest.still >= 5', 'the archer at rest', 10_000);
  const x0 = await webkit.script<number>('return window.belvane.getX()');
  await webkit.holdKey('d', 600);
  const x1 = await webkit.script<number>('return window.belvane.getX()');
  assert.ok(x1 > x0 + 20, `a held key walks: ${x0} to ${x1}`);
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/webkit-match.png', await webkit.screenshot());
});
