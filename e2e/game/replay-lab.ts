// Injected into a game page by the picture tests: the page's display-list executor, with its
// shortcuts (filtered copies, layers) switched on or off, replaying a list into a canvas.
import { execute, Op } from '../../client/platform/canvas-executor';
import { canvasSurface, FilteredPictures } from '../../client/platform/filtered-pictures';
import { LayerCache } from '../../client/platform/layer-cache';

export type Replay = (
  canvas: HTMLCanvasElement,
  list: Float32Array,
  strings: string[],
  pictures: ReadonlyArray<CanvasImageSource | null>,
  copies: boolean,
  layers?: boolean,
) => Uint8ClampedArray;

/** The game's last frame: its list and strings, the pictures, and a canvas of the game's size. */
export interface Capture {
  list: Float32Array;
  strings: string[];
  pictures: ReadonlyArray<CanvasImageSource | null>;
  canvas: HTMLCanvasElement;
}

export interface ReplayLab {
  capture: () => Capture;
  /** Replays the list and reads every pixel back. */
  replay: Replay;
  /** Replays the list and reads one pixel back: the drawing is done, nothing more is copied. */
  draw: (...args: Parameters<Replay>) => void;
  replayOps: typeof Op;
  /** Surfaces the layer caches have made so far. */
  layersMade: number;
}

const lab = window as unknown as ReplayLab;
lab.replayOps = Op;
lab.capture = () => {
  const shell = (window as unknown as { belvane: { test: { shell(): unknown } } }).belvane.test.shell() as {
    core: { displayList(): Float32Array; displayStrings(): string };
    sprites: { pictures: ReadonlyArray<CanvasImageSource | null> };
  };
  const game = document.getElementById('game') as HTMLCanvasElement;
  const canvas = document.createElement('canvas');
  canvas.width = game.width;
  canvas.height = game.height;
  return {
    list: shell.core.displayList().slice(),
    strings: shell.core.displayStrings().split('\x1f'),
    pictures: shell.sprites.pictures,
    canvas,
  };
};
lab.layersMade = 0;
// One cache of each kind for the page's life, as the page's own executor keeps them: a layer is
// drawn into its surface once and copied afterwards.
const none = (): null => null;
const copiesOn = new FilteredPictures();
const copiesOff = new FilteredPictures(none);
const layersOn = new LayerCache((w: number, h: number) => {
  lab.layersMade += 1;
  return canvasSurface(w, h);
});
const layersOff = new LayerCache(none);

lab.draw = (canvas, list, strings, pictures, copies, layers = true) => {
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  // Without copies every filter goes on the context, without layers every command runs.
  execute(ctx, list, strings, pictures, copies ? copiesOn : copiesOff, layers ? layersOn : layersOff);
  ctx.getImageData(0, 0, 1, 1);
};
lab.replay = (canvas, ...rest) => {
  lab.draw(canvas, ...rest);
  return canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
};
