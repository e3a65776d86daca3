// Replays the core's display list on a canvas 2D context. It knows the command format and
// nothing of the game: opcodes and numbers in one Float32Array, strings in a side table.
// Keep the opcode numbers in step with the Op enum of game/render/display_list.hpp.
//
// Filters never stay on the context: the executor keeps the list's filter as its own state
// (saved and restored with the context's) and draws pictures from filtered copies, setting
// `ctx.filter` only around the rare shape drawn under a filter. A filter on the context makes
// every draw a layer pass, which costs whole frames where the browser renders without a GPU.
import { FilteredPictures, pictureSize } from './filtered-pictures';
import { LayerCache } from './layer-cache';

export enum Op {
  Save,
  Restore,
  SetTransform,
  Translate,
  Rotate,
  Scale,
  GlobalAlpha,
  Composite,
  Filter,
  Shadow,
  FillColor,
  StrokeColor,
  LinearGradient,
  RadialGradient,
  FillRect,
  StrokeRect,
  BeginPath,
  MoveTo,
  LineTo,
  Arc,
  Ellipse,
  Rect,
  ClosePath,
  Fill,
  FillEvenOdd,
  Stroke,
  LineWidth,
  LineCap,
  LineJoin,
  LineDash,
  Font,
  TextAlign,
  FillText,
  Smoothing,
  Sprite,
  Image,
  Clip,
  Layer,
  Stamp,
}

/** The canvas methods the executor uses; the real context satisfies it, tests record it. */
export type DrawContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'setTransform'
  | 'translate'
  | 'rotate'
  | 'scale'
  | 'globalAlpha'
  | 'globalCompositeOperation'
  | 'filter'
  | 'shadowColor'
  | 'shadowBlur'
  | 'fillStyle'
  | 'strokeStyle'
  | 'createLinearGradient'
  | 'createRadialGradient'
  | 'fillRect'
  | 'strokeRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'arc'
  | 'ellipse'
  | 'rect'
  | 'closePath'
  | 'fill'
  | 'stroke'
  | 'lineWidth'
  | 'lineCap'
  | 'lineJoin'
  | 'setLineDash'
  | 'font'
  | 'textAlign'
  | 'fillText'
  | 'imageSmoothingEnabled'
  | 'drawImage'
  | 'clip'
  | 'getTransform'
>;

/** Loaded pictures by index: the sprite sheets first, then the backgrounds; null = missing. */
export type Pictures = ReadonlyArray<CanvasImageSource | null>;

const caps: CanvasLineCap[] = ['butt', 'round', 'square'];
const joins: CanvasLineJoin[] = ['miter', 'round', 'bevel'];
const aligns: CanvasTextAlign[] = ['left', 'center', 'right'];
const missingSprite = '#7ec8c4';

const colorCache = new Map<number, string>();

/** "rgba(r,g,b,a)" for four channel numbers, cached since scenes repeat their colours. */
export function cssColor(r: number, g: number, b: number, a: number): string {
  const alpha = Math.round(Math.min(1, Math.max(0, a)) * 1000);
  const key = ((((r & 255) << 16) | ((g & 255) << 8) | (b & 255)) >>> 0) * 1001 + alpha;
  let text = colorCache.get(key);
  if (text === undefined) {
    text = `rgba(${r & 255},${g & 255},${b & 255},${alpha / 1000})`;
    if (colorCache.size > 4096) colorCache.clear();
    colorCache.set(key, text);
  }
  return text;
}

const NoFilter = 'none';
const filteredShapes = new Set([Op.FillRect, Op.StrokeRect, Op.Fill, Op.FillEvenOdd, Op.Stroke, Op.FillText]);
const sharedCopies = new FilteredPictures();
const sharedLayers = new LayerCache<DrawContext>();

/** Makes the executor's filtered copies of `pairs` ([picture index, filter]) in idle time. */
export function prepareFilteredCopies(
  pairs: ReadonlyArray<readonly [number, string]>,
  pictures: ReadonlyArray<CanvasImageSource | null>,
): void {
  sharedCopies.prepare(pairs, pictures);
}

/** The executor's copy of `picture` through `filter`, made now if it has not been yet. */
export function filteredCopy(picture: CanvasImageSource, filter: string): CanvasImageSource | null {
  return sharedCopies.get(picture, filter);
}

/**
 * What to draw for `picture` under `filter`: the picture itself, a filtered copy of it, or, where
 * no copy can be made, the picture with the filter put on the context (the caller restores).
 */
function filteredSource(
  ctx: DrawContext,
  copies: FilteredPictures,
  picture: CanvasImageSource,
  filter: string,
): CanvasImageSource {
  if (filter === NoFilter) return picture;
  const copy = copies.get(picture, filter);
  if (copy) return copy;
  ctx.filter = filter;
  return picture;
}

export function execute(
  ctx: DrawContext,
  list: Float32Array,
  strings: readonly string[],
  pictures: Pictures,
  copies: FilteredPictures = sharedCopies,
  layers: LayerCache<DrawContext> = sharedLayers,
): void {
  const text = (id: number): string => strings[id] ?? '';
  // The list's current filter, kept here rather than on the context (see the top).
  let filter = NoFilter;
  const savedFilters: string[] = [];
  let i = 0;
  const n = list.length;
  const next = (): number => list[i++] ?? 0;
  const color = (): string => {
    const r = next();
    const g = next();
    const b = next();
    return cssColor(r, g, b, next());
  };
  const addStops = (gradient: CanvasGradient): void => {
    const count = next();
    for (let s = 0; s < count; s++) {
      const offset = next();
      gradient.addColorStop(Math.min(1, Math.max(0, offset)), color());
    }
  };
  while (i < n) {
    const op = next() as Op;
    // A shape drawn under the list's filter gets it on the context for that one draw.
    const shapeFilter = filter !== NoFilter && filteredShapes.has(op);
    if (shapeFilter) ctx.filter = filter;
    switch (op) {
      case Op.Save:
        ctx.save();
        savedFilters.push(filter);
        break;
      case Op.Restore:
        ctx.restore();
        filter = savedFilters.pop() ?? NoFilter;
        break;
      case Op.SetTransform:
        ctx.setTransform(next(), next(), next(), next(), next(), next());
        break;
      case Op.Translate:
        ctx.translate(next(), next());
        break;
      case Op.Rotate:
        ctx.rotate(next());
        break;
      case Op.Scale:
        ctx.scale(next(), next());
        break;
      case Op.GlobalAlpha:
        ctx.globalAlpha = next();
        break;
      case Op.Composite:
        ctx.globalCompositeOperation = text(next()) as GlobalCompositeOperation;
        break;
      case Op.Filter:
        filter = text(next()) || NoFilter;
        break;
      case Op.Shadow:
        ctx.shadowColor = color();
        ctx.shadowBlur = next();
        break;
      case Op.FillColor:
        ctx.fillStyle = color();
        break;
      case Op.StrokeColor:
        ctx.strokeStyle = color();
        break;
      case Op.LinearGradient: {
        const gradient = ctx.createLinearGradient(next(), next(), next(), next());
        addStops(gradient);
        ctx.fillStyle = gradient;
        break;
      }
      case Op.RadialGradient: {
        const gradient = ctx.createRadialGradient(next(), next(), next(), next(), next(), next());
        addStops(gradient);
        ctx.fillStyle = gradient;
        break;
      }
      case Op.FillRect:
        ctx.fillRect(next(), next(), next(), next());
        break;
      case Op.StrokeRect:
        ctx.strokeRect(next(), next(), next(), next());
        break;
      case Op.BeginPath:
        ctx.beginPath();
        break;
      case Op.MoveTo:
        ctx.moveTo(next(), next());
        break;
      case Op.LineTo:
        ctx.lineTo(next(), next());
        break;
      case Op.Arc:
        ctx.arc(next(), next(), Math.max(0, next()), next(), next(), next() !== 0);
        break;
      case Op.Ellipse:
        ctx.ellipse(
          next(),
          next(),
          Math.max(0, next()),
          Math.max(0, next()),
          next(),
          next(),
          next(),
          next() !== 0,
        );
        break;
      case Op.Rect:
        ctx.rect(next(), next(), next(), next());
        break;
      case Op.ClosePath:
        ctx.closePath();
        break;
      case Op.Fill:
        ctx.fill();
        break;
      case Op.FillEvenOdd:
        ctx.fill('evenodd');
        break;
      case Op.Stroke:
        ctx.stroke();
        break;
      case Op.LineWidth:
        ctx.lineWidth = next();
        break;
      case Op.LineCap:
        ctx.lineCap = caps[next()] ?? 'butt';
        break;
      case Op.LineJoin:
        ctx.lineJoin = joins[next()] ?? 'miter';
        break;
      case Op.LineDash: {
        const count = next();
        const dash: number[] = [];
        for (let d = 0; d < count; d++) dash.push(next());
        ctx.setLineDash(dash);
        break;
      }
      case Op.Font:
        ctx.font = text(next());
        break;
      case Op.TextAlign:
        ctx.textAlign = aligns[next()] ?? 'left';
        break;
      case Op.FillText: {
        const id = next();
        ctx.fillText(text(id), next(), next());
        break;
      }
      case Op.Smoothing:
        ctx.imageSmoothingEnabled = next() !== 0;
        break;
      case Op.Sprite:
        drawSprite(ctx, pictures, copies, next, text, filter);
        break;
      case Op.Image: {
        const picture = pictures[next()] ?? null;
        const x = next();
        const y = next();
        const w = next();
        const h = next();
        const fallback = color();
        if (picture) {
          const source = filteredSource(ctx, copies, picture, filter);
          ctx.drawImage(source, x, y, w, h);
          if (source === picture && filter !== NoFilter) ctx.filter = NoFilter;
        } else {
          if (filter !== NoFilter) ctx.filter = filter;
          ctx.fillStyle = fallback;
          ctx.fillRect(x, y, w, h);
          if (filter !== NoFilter) ctx.filter = NoFilter;
        }
        break;
      }
      case Op.Clip:
        ctx.clip();
        break;
      case Op.Layer:
      case Op.Stamp: {
        const key = next() * 65536 + next();
        const [x, y, w, h] = [next(), next(), next(), next()];
        const length = next();
        const end = Math.min(n, i + length);
        const commands = list.subarray(i, end);
        const replay = (into: DrawContext): void => execute(into, commands, strings, pictures, copies, layers);
        // Shown from its surface, the layer's commands are skipped; else they run in place.
        if (filter === NoFilter && layers.show(ctx, key, x, y, w, h, replay, op === Op.Stamp)) i = end;
        break;
      }
      default:
        throw new Error(`display list: unknown opcode ${String(op)} at ${i - 1}`);
    }
    if (shapeFilter) ctx.filter = NoFilter;
  }
}

function drawSprite(
  ctx: DrawContext,
  pictures: Pictures,
  copies: FilteredPictures,
  next: () => number,
  text: (id: number) => string,
  contextFilter: string,
): void {
  const sheet = pictures[next()] ?? null;
  const frame = (((next() % 4) + 4) % 4) | 0;
  const x = next();
  const y = next();
  const w = next();
  const h = next();
  const mirrored = next() !== 0;
  const alpha = next();
  const filterId = next();
  // A sprite's own filter replaces the list's.
  const filter = filterId >= 0 ? text(filterId) || NoFilter : contextFilter;
  ctx.save();
  if (alpha >= 0) ctx.globalAlpha = alpha;
  if (mirrored) {
    ctx.translate(x + w / 2, 0);
    ctx.scale(-1, 1);
    ctx.translate(-(x + w / 2), 0);
  }
  if (sheet) {
    const [width, height] = pictureSize(sheet);
    const fw = width / 2;
    const fh = height / 2;
    const sx = (frame % 2) * fw;
    const sy = Math.floor(frame / 2) * fh;
    ctx.drawImage(filteredSource(ctx, copies, sheet, filter), sx, sy, fw, fh, x, y, w, h);
  } else {
    if (filter !== NoFilter) ctx.filter = filter;
    ctx.fillStyle = missingSprite;
    ctx.fillRect(x, y, w, h);
  }
  ctx.restore();
}
