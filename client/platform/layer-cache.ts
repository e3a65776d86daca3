// Layers of the display list drawn once and shown again. The core marks a run of commands as a
// layer with a key that changes whenever its picture would (the background, the platforms with
// their glows); while the key and the transform stay, the run is skipped and its surface copied
// to the screen at whole pixels, which costs one blit instead of the run's blurs and fills.
// Stamps are small layers that move (the archers' glows): kept apart from where they lie, and
// copied at any fraction of a pixel.
import { canvasSurface, type Surface, type SurfaceFactory } from './filtered-pictures';

/** What a layer needs of a context: its transform and smoothing, and a blit. */
export interface LayerTarget {
  getTransform?(): { a: number; b: number; c: number; d: number; e: number; f: number };
  imageSmoothingEnabled: boolean;
  save(): void;
  restore(): void;
  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void;
  drawImage(image: CanvasImageSource, dx: number, dy: number): void;
}

const DefaultLimit = 4; // surfaces kept: two layers of a floor, and the two before a change
const StampLimit = 32; // stamps kept: the glows of four archers, two parts each, and spares

/**
 * A position in screen pixels with the rounding noise of its transform taken off (the display
 * list's numbers are single precision): a world shaken by whole pixels (-0.75 units at a scale
 * of 4/3 lands at -1.00000003) must meet the layer it drew unshaken, not one a pixel wider at
 * another fraction that is drawn all again.
 */
function onGrid(pixels: number): number {
  const whole = Math.round(pixels);
  return Math.abs(pixels - whole) < 1e-3 ? whole : pixels;
}

export class LayerCache<Context extends LayerTarget = CanvasRenderingContext2D> {
  // Insertion order is recency: a hit moves its entry to the end, the oldest goes first.
  private readonly surfaces = new Map<string, CanvasImageSource>();
  private readonly stamps = new Map<string, CanvasImageSource>();

  constructor(
    private readonly makeSurface: SurfaceFactory<Context> = canvasSurface as unknown as SurfaceFactory<Context>,
    private readonly limit = DefaultLimit,
    private readonly stampLimit = StampLimit,
  ) {}

  /**
   * Shows the layer `key` covering the box (x, y, w, h) of `ctx`'s current space, drawing it
   * with `draw` into a new surface first when it is not kept. A `movable` layer (a stamp) is
   * kept apart from where it lies and shown at any fraction of a pixel; any other keeps the
   * screen's pixel grid. False when the layer cannot be kept (a turned or mirrored transform,
   * no surface): the caller then draws it in place.
   */
  show(
    ctx: Context,
    key: number,
    x: number,
    y: number,
    w: number,
    h: number,
    draw: (into: Context) => void,
    movable = false,
  ): boolean {
    const m = typeof ctx.getTransform === 'function' ? ctx.getTransform() : null;
    if (!m || m.b !== 0 || m.c !== 0 || m.a <= 0 || m.d <= 0 || w <= 0 || h <= 0) return false;
    const left = onGrid(m.a * x + m.e);
    const top = onGrid(m.d * y + m.f);
    let ox: number;
    let oy: number;
    let width: number;
    let height: number;
    let id: string;
    if (movable) {
      // One pixel of margin all round, so that resampling at a fraction finds clear edges.
      width = Math.ceil(m.a * w) + 2;
      height = Math.ceil(m.d * h) + 2;
      ox = left - 1;
      oy = top - 1;
      id = `${key} ${m.a} ${m.d} ${width} ${height}`;
    } else {
      ox = Math.floor(left);
      oy = Math.floor(top);
      width = Math.ceil(onGrid(m.a * (x + w) + m.e)) - ox;
      height = Math.ceil(onGrid(m.d * (y + h) + m.f)) - oy;
      // The surface keeps the screen's pixel grid: same scale, same fraction of a pixel.
      id = `${key} ${m.a} ${m.d} ${(left - ox).toFixed(3)} ${(top - oy).toFixed(3)} ${width} ${height}`;
    }
    const kept = movable ? this.stamps : this.surfaces;
    let canvas = kept.get(id);
    if (canvas) {
      kept.delete(id);
    } else {
      const surface: Surface<Context> | null = this.makeSurface(width, height);
      if (!surface) return false;
      surface.ctx.setTransform(m.a, 0, 0, m.d, m.e - ox, m.f - oy);
      surface.ctx.imageSmoothingEnabled = ctx.imageSmoothingEnabled;
      draw(surface.ctx);
      canvas = surface.canvas;
      if (kept.size >= (movable ? this.stampLimit : this.limit)) kept.delete(kept.keys().next().value as string);
    }
    kept.set(id, canvas);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(canvas, ox, oy);
    ctx.restore();
    return true;
  }
}
