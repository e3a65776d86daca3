// Filtered copies of pictures, made once and reused every frame.
//
// The display list tints sprites with CSS filters (player colours, rival and king tints, hit
// flashes). Setting `ctx.filter` per draw is cheap on a GPU but, where the browser renders in
// software, each filtered draw becomes a pass over a whole layer: twenty tinted sprites took a
// frame from 16 ms to 200. The filters in use only change colours pixel by pixel, so filtering
// the whole sheet once and drawing from the copy shows the same picture.
//
// Where the context has no working `filter` (older WebKit), a copy is made from the picture's
// pixels instead, through the same colour functions (pixel-filters.ts).

import { type IdleScheduler, whenIdle } from './idle';
import { applyColorFilter, parseColorFilter } from './pixel-filters';

/** A drawing surface of a given size: the canvas to draw from and its context to draw into. */
export interface Surface<Context> {
  canvas: CanvasImageSource;
  ctx: Context;
}

export type SurfaceFactory<Context> = (width: number, height: number) => Surface<Context> | null;

type FilterContext = {
  filter: string;
  drawImage(image: CanvasImageSource, dx: number, dy: number): void;
  // Pixel access, for engines whose `filter` does nothing.
  getImageData?(sx: number, sy: number, sw: number, sh: number): ImageData;
  putImageData?(image: ImageData, dx: number, dy: number): void;
};

/** An offscreen canvas of the page; null outside a page (tests under node). */
export function canvasSurface(width: number, height: number): Surface<CanvasRenderingContext2D> | null {
  if (typeof document === 'undefined') return null;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  return ctx ? { canvas, ctx } : null;
}

/** Natural size of a loaded picture (an image element, a canvas or a bitmap). */
export function pictureSize(image: CanvasImageSource): [number, number] {
  const sized = image as { naturalWidth?: number; naturalHeight?: number; width: number; height: number };
  return [sized.naturalWidth || Number(sized.width), sized.naturalHeight || Number(sized.height)];
}

let filtersWork: boolean | undefined;

/**
 * Whether this engine's canvas applies `filter`: some lack the property, others accept it and
 * draw unfiltered. Tried once on a pixel; true outside a page or where pixels cannot be read
 * (neither way could do better there).
 */
export function canvasFiltersWork(): boolean {
  if (filtersWork !== undefined) return filtersWork;
  const surface = canvasSurface(1, 1);
  if (!surface) return (filtersWork = true);
  const { ctx } = surface;
  if (!('filter' in ctx)) return (filtersWork = false);
  try {
    ctx.filter = 'invert(1)';
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, 1, 1);
    filtersWork = (ctx.getImageData(0, 0, 1, 1).data[0] ?? 0) > 127;
  } catch {
    filtersWork = true;
  }
  return filtersWork;
}

export class FilteredPictures {
  // Keyed by the picture object itself, so a picture that is replaced never meets a stale copy.
  private readonly copies = new WeakMap<object, Map<string, CanvasImageSource | null>>();

  constructor(
    private readonly makeSurface: SurfaceFactory<FilterContext> = canvasSurface,
    private readonly contextFilters: () => boolean = canvasFiltersWork,
  ) {}

  /** `picture` as drawn through `filter`, or null where no copy can be made (no document). */
  get(picture: CanvasImageSource, filter: string): CanvasImageSource | null {
    let byFilter = this.copies.get(picture);
    if (!byFilter) {
      byFilter = new Map();
      this.copies.set(picture, byFilter);
    }
    let copy = byFilter.get(filter);
    if (copy === undefined) {
      copy = this.render(picture, filter);
      byFilter.set(filter, copy);
    }
    return copy;
  }

  /**
   * Makes the copies of `pairs` ([picture index, filter]) ahead of need, one per idle moment so
   * that no frame waits for more than one; pictures that did not load are passed over.
   */
  prepare(
    pairs: ReadonlyArray<readonly [number, string]>,
    pictures: ReadonlyArray<CanvasImageSource | null>,
    schedule: IdleScheduler = whenIdle,
  ): void {
    let next = 0;
    const step = (): void => {
      while (next < pairs.length) {
        const [index, filter] = pairs[next++] ?? [-1, ''];
        const picture = pictures[index];
        if (picture) {
          this.get(picture, filter);
          break;
        }
      }
      if (next < pairs.length) schedule(step);
    };
    schedule(step);
  }

  private render(picture: CanvasImageSource, filter: string): CanvasImageSource | null {
    const [width, height] = pictureSize(picture);
    const surface = width > 0 && height > 0 ? this.makeSurface(width, height) : null;
    if (!surface) return null;
    const { ctx } = surface;
    if (this.contextFilters()) {
      ctx.filter = filter;
      ctx.drawImage(picture, 0, 0);
      return surface.canvas;
    }
    // A filter that is no colour map (none is listed today) leaves the copy as the picture.
    ctx.drawImage(picture, 0, 0);
    const stages = parseColorFilter(filter);
    if (!stages || stages.length === 0 || !ctx.getImageData || !ctx.putImageData) return surface.canvas;
    try {
      const pixels = ctx.getImageData(0, 0, width, height);
      applyColorFilter(pixels.data, stages);
      ctx.putImageData(pixels, 0, 0);
    } catch {
      // pixels that may not be read (a picture of another origin) stay as drawn
    }
    return surface.canvas;
  }
}
