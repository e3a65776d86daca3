// The game module: loads the core and drives it. Kept apart from the page shell so that the
// shell paints at once while the core and its pictures load.
import { loadCore } from './platform/core';

export interface StartOptions {
  onProgress(done: number, total: number): void;
}

export async function startGame(options: StartOptions): Promise<void> {
  const core = await loadCore();
  document.body.dataset['core'] = core.coreInfo();
  options.onProgress(1, 1);
}
