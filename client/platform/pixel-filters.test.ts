import assert from 'node:assert/strict';
import { test } from 'node:test';

import { applyColorFilter, parseColorFilter } from './pixel-filters';

/** `filter` applied to one RGBA pixel. */
function filtered(filter: string, pixel: number[]): number[] {
  const stages = parseColorFilter(filter);
  assert.ok(stages, `${filter} parses`);
  const data = new Uint8ClampedArray(pixel);
  applyColorFilter(data, stages);
  return [...data];
}

test('each colour function maps a pixel as its matrix says', () => {
  const cases: { filter: string; from: number[]; to: number[] }[] = [
    { filter: 'brightness(2.2)', from: [100, 50, 0, 255], to: [220, 110, 0, 255] },
    { filter: 'brightness(2.4)', from: [200, 10, 90, 255], to: [255, 24, 216, 255] },
    { filter: 'brightness(120%)', from: [100, 50, 0, 255], to: [120, 60, 0, 255] },
    { filter: 'saturate(0)', from: [255, 0, 0, 255], to: [54, 54, 54, 255] },
    { filter: 'hue-rotate(180deg)', from: [255, 0, 0, 255], to: [0, 109, 109, 255] },
    { filter: 'hue-rotate(0.5turn)', from: [255, 0, 0, 255], to: [0, 109, 109, 255] },
    { filter: 'hue-rotate(0deg)', from: [12, 200, 77, 255], to: [12, 200, 77, 255] },
    { filter: 'grayscale(1)', from: [255, 0, 0, 255], to: [54, 54, 54, 255] },
    { filter: 'sepia(1)', from: [255, 255, 255, 255], to: [255, 255, 239, 255] },
    { filter: 'contrast(0.5)', from: [0, 255, 100, 255], to: [64, 191, 114, 255] },
    { filter: 'invert(1)', from: [10, 20, 30, 255], to: [245, 235, 225, 255] },
    { filter: 'invert(300%)', from: [10, 20, 30, 255], to: [245, 235, 225, 255] }, // stops at 100 %
    { filter: 'opacity(50%)', from: [10, 20, 30, 255], to: [10, 20, 30, 128] },
    // Alpha is kept, colours are unpremultiplied; a clear pixel stays as it is.
    { filter: 'brightness(2)', from: [60, 30, 0, 40], to: [120, 60, 0, 40] },
    { filter: 'brightness(2)', from: [60, 30, 0, 0], to: [60, 30, 0, 0] },
    // Each function is a step of its own, clamped before the next.
    { filter: 'brightness(2) brightness(0.5)', from: [200, 100, 0, 255], to: [128, 100, 0, 255] },
    { filter: 'none', from: [1, 2, 3, 4], to: [1, 2, 3, 4] },
  ];
  for (const { filter, from, to } of cases) assert.deepEqual(filtered(filter, from), to, filter);
});

test("a tint of the core's: a hue turn, clamped, then more saturation", () => {
  // Blue by 18 degrees, then saturated by 1.2, worked through by hand.
  const turn = (18 * Math.PI) / 180;
  const [c, s] = [Math.cos(turn), Math.sin(turn)];
  const [r, g, b] = [200 / 255, 120 / 255, 40 / 255];
  const hue = [
    (0.213 + c * 0.787 - s * 0.213) * r + (0.715 - c * 0.715 - s * 0.715) * g + (0.072 - c * 0.072 + s * 0.928) * b,
    (0.213 - c * 0.213 + s * 0.143) * r + (0.715 + c * 0.285 + s * 0.14) * g + (0.072 - c * 0.072 - s * 0.283) * b,
    (0.213 - c * 0.213 - s * 0.787) * r + (0.715 - c * 0.715 + s * 0.715) * g + (0.072 + c * 0.928 + s * 0.072) * b,
  ].map((v) => Math.min(1, Math.max(0, v)));
  const [hr = 0, hg = 0, hb = 0] = hue;
  const k = 1.2;
  const sat = [
    (0.213 + 0.787 * k) * hr + (0.715 - 0.715 * k) * hg + (0.072 - 0.072 * k) * hb,
    (0.213 - 0.213 * k) * hr + (0.715 + 0.285 * k) * hg + (0.072 - 0.072 * k) * hb,
    (0.213 - 0.213 * k) * hr + (0.715 - 0.715 * k) * hg + (0.072 + 0.928 * k) * hb,
  ].map((v) => Math.round(Math.min(1, Math.max(0, v)) * 255));
  assert.deepEqual(filtered('hue-rotate(18deg) saturate(1.2)', [200, 120, 40, 255]), [...sat, 255]);
});

test('filters that are no colour map, or do not parse, are unknown', () => {
  const cases: [string, number | null][] = [
    ['', 0],
    ['none', 0],
    ['hue-rotate(-144deg) saturate(1.38)', 2],
    ['  hue-rotate( -20deg )saturate(1.4)   brightness(1.15) ', 3],
    ['HUE-ROTATE(1RAD)', 1],
    ['saturate()', 1], // an empty amount is 100 %
    ['blur(2px)', null],
    ['drop-shadow(0 0 2px red)', null],
    ['url(#tint)', null],
    ['saturate(-1)', null],
    ['hue-rotate(30)', null], // an angle needs its unit
    ['hue-rotate(0)', 1],
    ['saturate(1.2', null],
    ['brightness(2) , saturate(1)', null],
    ['brightness(two)', null],
  ];
  for (const [filter, stages] of cases) {
    assert.equal(parseColorFilter(filter)?.length ?? null, stages, JSON.stringify(filter));
  }
});
