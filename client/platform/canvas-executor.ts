// Replays the core's display list on a canvas 2D context. It knows the command format and
// nothing of the game: opcodes and numbers in one Float32Array, strings in a side table.
// Keep the opcode numbers in step with the Op enum of game/render/display_list.hpp.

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

function pictureSize(image: CanvasImageSource): [number, number] {
  const sized = image as { naturalWidth?: number; naturalHeight?: number; width: number; height: number };
  return [sized.naturalWidth || Number(sized.width), sized.naturalHeight || Number(sized.height)];
}

export function execute(
  ctx: DrawContext,
  list: Float32Array,
  strings: readonly string[],
  pictures: Pictures,
): void {
  const text = (id: number): string => strings[id] ?? '';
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
    switch (op) {
      case Op.Save:
        ctx.save();
        break;
      case Op.Restore:
        ctx.restore();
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
        ctx.filter = text(next());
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
        drawSprite(ctx, pictures, next, text);
        break;
      case Op.Image: {
        const picture = pictures[next()] ?? null;
        const x = next();
        const y = next();
        const w = next();
        const h = next();
        const fallback = color();
        if (picture) {
          ctx.drawImage(picture, x, y, w, h);
        } else {
          ctx.fillStyle = fallback;
          ctx.fillRect(x, y, w, h);
        }
        break;
      }
      default:
        throw new Error(`display list: unknown opcode ${String(op)} at ${i - 1}`);
    }
  }
}

function drawSprite(
  ctx: DrawContext,
  pictures: Pictures,
  next: () => number,
  text: (id: number) => string,
): void {
  const sheet = pictures[next()] ?? null;
  const frame = (((next() % 4) + 4) % 4) | 0;
  const x = next();
  const y = next();
  const w = next();
  const h = next();
  const mirrored = next() !== 0;
  const alpha = next();
  const filter = next();
  ctx.save();
  if (alpha >= 0) ctx.globalAlpha = alpha;
  if (filter >= 0) ctx.filter = text(filter);
  if (mirrored) {
    ctx.translate(x + w / 2, 0);
    ctx.scale(-1, 1);
    ctx.translate(-(x + w / 2), 0);
  }
  if (sheet) {
    const [width, height] = pictureSize(sheet);
    const fw = width / 2;
    const fh = height / 2;
    ctx.drawImage(sheet, (frame % 2) * fw, Math.floor(frame / 2) * fh, fw, fh, x, y, w, h);
  } else {
    ctx.fillStyle = missingSprite;
    ctx.fillRect(x, y, w, h);
  }
  ctx.restore();
}
