// CSS colour filters worked out on pixels, for engines whose canvas context has no `filter`
// (WebKit before its recent versions, where a hue-rotated sprite stays as it was). The filtered
// copies (filtered-pictures.ts) then read the unfiltered picture's pixels, run them through here
// and write them back, so every engine shows the same tints.
//
// Each function is the colour matrix or transfer that CSS defines for it, in sRGB as
// browsers apply the shorthand functions: a 4 x 5 matrix over unpremultiplied red, green, blue
// and alpha in [0, 1] plus a constant column. Functions run one after another, each result
// clamped to [0, 1] as separate filter steps are. Functions that are not colour maps (blur,
// drop-shadow, url) cannot be done here: the whole filter is then reported as unknown.

/** One filter function as a row-major 4 x 5 matrix: rows r, g, b, a; columns r, g, b, a, 1. */
export type ColorMatrix = readonly number[];

/** A matrix that maps r, g, b by the 3 x 3 `m` and keeps alpha. */
function rgbMatrix(m: readonly number[]): ColorMatrix {
  const [a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0] = m;
  return [a, b, c, 0, 0, d, e, f, 0, 0, g, h, i, 0, 0, 0, 0, 0, 1, 0];
}

/** The same slope and intercept on r, g and b (brightness, contrast, invert). */
function transfer(slope: number, intercept: number): ColorMatrix {
  return [slope, 0, 0, 0, intercept, 0, slope, 0, 0, intercept, 0, 0, slope, 0, intercept, 0, 0, 0, 1, 0];
}

function saturate(s: number): ColorMatrix {
  return rgbMatrix([
    0.213 + 0.787 * s,
    0.715 - 0.715 * s,
    0.072 - 0.072 * s,
    0.213 - 0.213 * s,
    0.715 + 0.285 * s,
    0.072 - 0.072 * s,
    0.213 - 0.213 * s,
    0.715 - 0.715 * s,
    0.072 + 0.928 * s,
  ]);
}

function hueRotate(radians: number): ColorMatrix {
  const c = Math.cos(radians);
  const s = Math.sin(radians);
  return rgbMatrix([
    0.213 + c * 0.787 - s * 0.213,
    0.715 - c * 0.715 - s * 0.715,
    0.072 - c * 0.072 + s * 0.928,
    0.213 - c * 0.213 + s * 0.143,
    0.715 + c * 0.285 + s * 0.14,
    0.072 - c * 0.072 - s * 0.283,
    0.213 - c * 0.213 - s * 0.787,
    0.715 - c * 0.715 + s * 0.715,
    0.072 + c * 0.928 + s * 0.072,
  ]);
}

function grayscale(amount: number): ColorMatrix {
  const s = 1 - amount;
  return rgbMatrix([
    0.2126 + 0.7874 * s,
    0.7152 - 0.7152 * s,
    0.0722 - 0.0722 * s,
    0.2126 - 0.2126 * s,
    0.7152 + 0.2848 * s,
    0.0722 - 0.0722 * s,
    0.2126 - 0.2126 * s,
    0.7152 - 0.7152 * s,
    0.0722 + 0.9278 * s,
  ]);
}

function sepia(amount: number): ColorMatrix {
  const s = 1 - amount;
  return rgbMatrix([
    0.393 + 0.607 * s,
    0.769 - 0.769 * s,
    0.189 - 0.189 * s,
    0.349 - 0.349 * s,
    0.686 + 0.314 * s,
    0.168 - 0.168 * s,
    0.272 - 0.272 * s,
    0.534 - 0.534 * s,
    0.131 + 0.869 * s,
  ]);
}

function opacity(amount: number): ColorMatrix {
  return [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, amount, 0];
}

const angleUnits: Record<string, number> = { deg: Math.PI / 180, rad: 1, grad: Math.PI / 200, turn: 2 * Math.PI };

/** An amount: a number or a percentage; `fallback` when empty; null when malformed or negative. */
function amount(text: string, fallback: number): number | null {
  if (text === '') return fallback;
  const match = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(%?)$/i.exec(text);
  if (!match) return null;
  const value = Number(match[1]) / (match[2] ? 100 : 1);
  return value >= 0 ? value : null;
}

function angle(text: string): number | null {
  if (text === '') return 0;
  const match = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(deg|rad|grad|turn)?$/i.exec(text);
  if (!match) return null;
  const unit = match[2]?.toLowerCase();
  // A unitless angle is only allowed for zero.
  if (unit === undefined) return Number(match[1]) === 0 ? 0 : null;
  return Number(match[1]) * (angleUnits[unit] ?? 0);
}

/** Functions whose amount stops at 1 (100 %). */
const capped = (value: number | null): number | null => (value === null ? null : Math.min(1, value));

function stage(name: string, argument: string): ColorMatrix | null {
  switch (name) {
    case 'brightness': {
      const b = amount(argument, 1);
      return b === null ? null : transfer(b, 0);
    }
    case 'contrast': {
      const c = amount(argument, 1);
      return c === null ? null : transfer(c, 0.5 - 0.5 * c);
    }
    case 'saturate': {
      const s = amount(argument, 1);
      return s === null ? null : saturate(s);
    }
    case 'hue-rotate': {
      const a = angle(argument);
      return a === null ? null : hueRotate(a);
    }
    case 'grayscale': {
      const g = capped(amount(argument, 1));
      return g === null ? null : grayscale(g);
    }
    case 'sepia': {
      const s = capped(amount(argument, 1));
      return s === null ? null : sepia(s);
    }
    case 'invert': {
      const i = capped(amount(argument, 1));
      return i === null ? null : transfer(1 - 2 * i, i);
    }
    case 'opacity': {
      const o = capped(amount(argument, 1));
      return o === null ? null : opacity(o);
    }
    default:
      return null;
  }
}

/**
 * The matrices of a CSS filter list, in order; [] for "none" or an empty text, null when some
 * function is not a colour map or does not parse.
 */
export function parseColorFilter(filter: string): ColorMatrix[] | null {
  const text = filter.trim();
  if (text === '' || text === 'none') return [];
  const stages: ColorMatrix[] = [];
  const functionCall = /\s*([a-z-]+)\(\s*([^()]*?)\s*\)/iy;
  let at = 0;
  while (at < text.length) {
    functionCall.lastIndex = at;
    const match = functionCall.exec(text);
    if (!match) return null;
    const matrix = stage((match[1] ?? '').toLowerCase(), match[2] ?? '');
    if (!matrix) return null;
    stages.push(matrix);
    at = functionCall.lastIndex;
  }
  return stages;
}

const clamp01 = (v: number): number => (v < 0 ? 0 : v > 1 ? 1 : v);

/** Runs unpremultiplied RGBA bytes (an ImageData's) through `stages`, in place. */
export function applyColorFilter(data: Uint8ClampedArray, stages: readonly ColorMatrix[]): void {
  if (stages.length === 0) return;
  for (let p = 0; p < data.length; p += 4) {
    let a = (data[p + 3] ?? 0) / 255;
    if (a === 0) continue; // no colour function makes a clear pixel show
    let r = (data[p] ?? 0) / 255;
    let g = (data[p + 1] ?? 0) / 255;
    let b = (data[p + 2] ?? 0) / 255;
    for (const m of stages) {
      const nr = (m[0] ?? 0) * r + (m[1] ?? 0) * g + (m[2] ?? 0) * b + (m[3] ?? 0) * a + (m[4] ?? 0);
      const ng = (m[5] ?? 0) * r + (m[6] ?? 0) * g + (m[7] ?? 0) * b + (m[8] ?? 0) * a + (m[9] ?? 0);
      const nb = (m[10] ?? 0) * r + (m[11] ?? 0) * g + (m[12] ?? 0) * b + (m[13] ?? 0) * a + (m[14] ?? 0);
      const na = (m[15] ?? 0) * r + (m[16] ?? 0) * g + (m[17] ?? 0) * b + (m[18] ?? 0) * a + (m[19] ?? 0);
      r = clamp01(nr);
      g = clamp01(ng);
      b = clamp01(nb);
      a = clamp01(na);
    }
    data[p] = Math.round(r * 255);
    data[p + 1] = Math.round(g * 255);
    data[p + 2] = Math.round(b * 255);
    data[p + 3] = Math.round(a * 255);
  }
}
