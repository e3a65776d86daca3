// The pictures the display list names, and their loads. The display list names pictures by
// index: the sixteen sheets first, then the seven backgrounds, in exactly this order (the core's
// picture list keeps the same order). Kept apart from the bank so that the page's entry can
// start the loads without taking the bank along.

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
  ...BackgroundList.map((name) => `/maps/${name}.webp`),
];

/**
 * The pictures the first screen draws, by index: the title, the menu and the lobby show the menu
 * backdrop only. The loading screen waits for these and the core; the sheets and the arena
 * backgrounds load once the menu shows.
 */
export const FirstScreenPictures: readonly number[] = [PictureUrls.indexOf('/maps/title.webp')];

/** Starts one image load and settles with the image, or null when it failed. */
export type ImageLoader = (url: string) => Promise<CanvasImageSource | null>;

// Loads started ahead of the bank, by URL; the bank's first load of each URL takes its promise.
const early = new Map<string, Promise<HTMLImageElement | null>>();

/**
 * Starts the loads of the pictures at `indices` now. The page's entry calls it for the first
 * screen's pictures: the game module, whose bank takes these loads over, runs some 50 ms later.
 */
export function startPictureLoads(indices: readonly number[]): void {
  for (const index of indices) {
    const url = PictureUrls[index];
    if (url !== undefined && !early.has(url)) early.set(url, imageLoad(url));
  }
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
