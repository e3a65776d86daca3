// Loads the sprite sheets and backgrounds once at start. The display list names pictures by
// index: the sixteen sheets first, then the seven backgrounds, in exactly this order (the
// core's picture list keeps the same order).

import { type IdleScheduler, whenIdle } from './filtered-pictures';

export const SheetList = [
  'p1-idle',
  'p1-run',
  'p1-jump',
  'p1-shoot',
  'slime',
  'bat',
  'skeleton',
  'imp',
  'golem',
  'arrow-bolt',
  'arrow-bomb',
  'arrow-frost',
  'arrow-pierce',
  'arrow-seeker',
  'impact',
  'explode',
] as const;

export const BackgroundList = ['crypt', 'ember', 'moss', 'crystal', 'storm', 'night', 'title'] as const;

export const PictureUrls: readonly string[] = [
  ...SheetList.map((name) => `/sprites/${name}.png`),
  ...BackgroundList.map((name) => `/maps/${name}.jpg`),
];

/** Starts one image load and settles with the image, or null when it failed. */
export type ImageLoader = (url: string) => Promise<CanvasImageSource | null>;

// Loads started ahead of the bank, by URL; the bank's first load of each URL takes its promise.
const early = new Map<string, Promise<HTMLImageElement | null>>();

/**
 * Starts every picture's load now. The page's entry calls it: the game module, whose bank takes
 * these loads over, runs some 50 ms later, and the pictures are what a start waits for longest.
 */
export function startPictureLoads(): void {
  for (const url of PictureUrls) if (!early.has(url)) early.set(url, imageLoad(url));
}

/** Loads one picture, taking over the load the page's entry started when there is one. */
export function loadImage(url: string): Promise<HTMLImageElement | null> {
  const started = early.get(url);
  early.delete(url);
  return started ?? imageLoad(url);
}

function imageLoad(url: string): Promise<HTMLImageElement | null> {
  return new Promise((settle) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => settle(image);
    image.onerror = () => settle(null);
    image.src = url;
  });
}

/** Makes a decoded copy of a loaded picture; null when it cannot. */
export type PictureDecoder = (picture: CanvasImageSource) => Promise<CanvasImageSource | null>;

/**
 * A bitmap of a loaded image, decoded away from the page's thread from the file's bytes. The
 * bytes come from the browser's cache: the image has just been fetched, so nothing is sent.
 */
export async function decodedCopy(picture: CanvasImageSource): Promise<ImageBitmap | null> {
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
  ready = false;

  constructor(private readonly loader: ImageLoader = loadImage) {}

  /** Loads every picture at once; reports (0, 23), then (k, 23) as each load settles. */
  async load(progress?: (done: number, total: number) => void): Promise<void> {
    const total = PictureUrls.length;
    let done = 0;
    progress?.(0, total);
    await Promise.all(
      PictureUrls.map(async (url, index) => {
        try {
          this.pictures[index] = await this.loader(url);
        } catch {
          this.pictures[index] = null;
        }
        done += 1;
        progress?.(done, total);
      }),
    );
    this.ready = true;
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
