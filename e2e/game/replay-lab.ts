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

export interface ReplayLab {
  replay: Replay;
  replayOps: typeof Op;
  /** Surfaces the layer caches have made so far. */
  layersMade: number;
}

const lab = window as unknown as ReplayLab;
lab.replayOps = Op;
lab.layersMade = 0;
lab.replay = (canvas, list, strings, pictures, copies, layers = true) => {
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  // Without copies every filter goes on the context, without layers every command runs.
  const none = (): null => null;
  const surface = (w: number, h: number): ReturnType<typeof canvasSurface> => {
    lab.layersMade += 1;
    return canvasSurface(w, h);
  };
  execute(
    ctx,
    list,
    strings,
    pictures,
    new FilteredPictures(copies ? undefined : none),
    new LayerCache(layers ? surface : none),
  );
  return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
};
