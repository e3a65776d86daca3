// The game module: loads the core and starts the page's shell around it. Kept apart from the
// screens so that the menu paints at once while the core and its pictures load.
import { SoundSynth } from './audio/sound-synth';
import { loadCore } from './platform/core';
import { PageShell } from './platform/page-shell';
import { SpriteBank } from './platform/sprite-bank';
import type { HudState, ShellApi } from './shell-api';

export interface StartOptions {
  onProgress(done: number, total: number): void;
  onHud(state: HudState): void;
}

/** Starts the game; resolves with the shell's operations once its loop runs. */
export async function startGame(options: StartOptions): Promise<ShellApi> {
  // Pictures and the kill sample load while the core compiles.
  const audio = new SoundSynth();
  const sprites = new SpriteBank();
  const loading = Promise.all([sprites.load(options.onProgress), audio.prefetch()]);
  const module = await loadCore();
  document.body.dataset['core'] = module.coreInfo();
  const canvas = document.getElementById('game');
  if (!(canvas instanceof HTMLCanvasElement)) throw new Error('No game canvas');
  const shell = new PageShell(module, canvas, options.onHud, { audio, sprites });
  await shell.init(loading);
  return shell;
}
