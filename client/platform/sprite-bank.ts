// Loads the sprite sheets and backgrounds once each, in the display list's order, and keeps them
// for drawing: the first screen's pictures first, the rest while the menu shows.

import { type IdleScheduler, whenIdle } from './idle';
import { BackgroundList, type ImageLoader, loadImage, PictureUrls, SheetList } from './picture-loads';
import { countSettled, type Progress } from './settle-count';

/** Makes a decoded copy of a loaded picture; null when it cannot. */
export type PictureDecoder = (picture: CanvasImageSource) => Promise<CanvasImageSource | null>;

/**
 * A bitmap of a loaded image, decoded away from the page's thread from the file's bytes. The
 * bytes come from the browser's cache: the image has just been fetched, so nothing is sent.
 */
async function decodedCopy(picture: CanvasImageSource): Promise<ImageBitmap | null> {
  if (typeof HTMLImageElement === 'undefined' || !(picture instanceof HTMLImageElement)) return null;
  try {
    const response = await fetch(picture.src, { cache: 'force-cache' });
    return response.ok ? await createImageBitmap(await response.blob()) : null;
  } catch {
    return null;
  }
}

export class SpriteBank {
  /** Loaded pictures by display-list index; null where a load failed or has not settled. */
  readonly pictures: Array<CanvasImageSource | null> = PictureUrls.map(() => null);
  /** Whether every picture has settled. */
  ready = false;
  private readonly loads: Array<Promise<void> | null> = PictureUrls.map(() => null);

  constructor(private readonly loader: ImageLoader = loadImage) {}

  /** The load of each picture at `indices`, started now unless it already was; none ever rejects. */
  loadEach(indices: readonly number[]): Array<Promise<void>> {
    return indices.map((index) => {
      const url = PictureUrls[index];
      if (url === undefined) return Promise.resolve();
      this.loads[index] ??= this.loadOne(index, url);
      return this.loads[index];
    });
  }

  /** Loads every picture at once; reports (0, 23), then (k, 23) as each load settles. */
  async load(progress?: Progress): Promise<void> {
    await countSettled(this.loadEach(PictureUrls.map((_, index) => index)), progress);
    this.ready = true;
  }

  private async loadOne(index: number, url: string): Promise<void> {
    try {
      this.pictures[index] = await this.loader(url);
    } catch {
      this.pictures[index] = null;
    }
  }

  /**
   * Swaps each background for a decoded copy, one at a time when the page has a moment. An image
   * element is decoded on the page's thread the first time it is drawn, a stall of 25 to 45 ms
   * when an arena first shows. The sheets stay: their filtered copies are kept by picture.
   */
  decodeAhead(schedule: IdleScheduler = whenIdle, decode: PictureDecoder = decodedCopy): void {
    let index = SheetList.length;
    const step = (): void => {
      const at = index++;
      const picture = this.pictures[at];
      const next = (): void => {
        if (index < this.pictures.length) schedule(step);
      };
      if (!picture) {
        next();
        return;
      }
      void decode(picture).then((copy) => {
        // A picture swapped meanwhile stays as it is.
        if (copy && this.pictures[at] === picture) this.pictures[at] = copy;
        next();
      });
    };
    schedule(step);
  }

  sheet(name: (typeof SheetList)[number]): CanvasImageSource | null {
    return this.pictures[SheetList.indexOf(name)] ?? null;
  }

  bg(name: (typeof BackgroundList)[number]): CanvasImageSource | null {
    return this.pictures[SheetList.length + BackgroundList.indexOf(name)] ?? null;
  }
}
