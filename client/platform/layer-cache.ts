// Layers of the display list drawn once and shown again. The core marks a run of commands as a
// layer with a key that changes whenever its picture would (the background, the platforms with
// their glows); while the key and the transform stay, the run is skipped and its surface copied
// to the screen at whole pixels, which costs one blit instead of the run's blurs and fills.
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

export class LayerCache<Context extends LayerTarget = CanvasRenderingContext2D> {
  // Insertion order is recency: a hit moves its entry to the end, the oldest goes first.
  private readonly surfaces = new Map<string, CanvasImageSource>();

  constructor(
    private readonly makeSurface: SurfaceFactory<Context> = canvasSurface as unknown as SurfaceFactory<Context>,
    private readonly limit = DefaultLimit,
  ) {}

  /**
   * Shows the layer `key` covering the box (x, y, w, h) of `ctx`'s current space, drawing it
   * with `draw` into a new surface first when it is not kept. False when the layer cannot be
   * kept (a turned or mirrored transform, no surface): the caller then draws it in place.
   */
  show(ctx: Context, key: number, x: number, y: number, w: number, h: number, draw: (into: Context) => void): boolean {
    const m = typeof ctx.getTransform === 'function' ? ctx.getTransform() : null;
    if (!m || m.b !== 0 || m.c !== 0 || m.a <= 0 || m.d <= 0 || w <= 0 || h <= 0) return false;
    const left = m.a * x + m.e;
    const top = m.d * y + m.f;
    const ox = Math.floor(left);
    const oy = Math.floor(top);
    const width = Math.ceil(m.a * (x + w) + m.e) - ox;
    const height = Math.ceil(m.d * (y + h) + m.f) - oy;
    // The surface keeps the screen's pixel grid: same scale, same fraction of a pixel.
    const id = `${key} ${m.a} ${m.d} ${(left - ox).toFixed(3)} ${(top - oy).toFixed(3)} ${width} ${height}`;
    let canvas = this.surfaces.get(id);
    if (canvas) {
      this.surfaces.delete(id);
    } else {
      const surface: Surface<Context> | null = this.makeSurface(width, height);
      if (!surface) return false;
      surface.ctx.setTransform(m.a, 0, 0, m.d, m.e - ox, m.f - oy);
      surface.ctx.imageSmoothingEnabled = ctx.imageSmoothingEnabled;
      draw(surface.ctx);
      canvas = surface.canvas;
      if (this.surfaces.size >= this.limit) this.surfaces.delete(this.surfaces.keys().next().value as string);
    }
    this.surfaces.set(id, canvas);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(canvas, ox, oy);
    ctx.restore();
    return true;
  }
}
