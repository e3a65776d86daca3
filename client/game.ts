// The game module: loads the core and starts the page's shell around it. Kept apart from the
// screens so that the menu paints at once while the core and its pictures load.
import { loadCore } from './platform/core';
import { PageShell } from './platform/page-shell';
import type { HudState, ShellApi } from './shell-api';

export interface StartOptions {
  onProgress(done: number, total: number): void;
  onHud(state: HudState): void;
}

/** Starts the game; resolves with the shell's operations once its loop runs. */
export async function startGame(options: StartOptions): Promise<ShellApi> {
  const module = await loadCore();
  document.body.dataset['core'] = module.coreInfo();
  const canvas = document.getElementById('game');
  if (!(canvas instanceof HTMLCanvasElement)) throw new Error('No game canvas');
  const shell = new PageShell(module, canvas, options.onHud);
  await shell.init(options.onProgress);
  return shell;
}
