// The game module: loads the core and starts the page's shell around it. Kept apart from the
// screens so that the menu paints at once while the core and its pictures load.
import { SoundSynth } from './audio/sound-synth';
import { loadCore } from './platform/core';
import { PageShell } from './platform/page-shell';
import { FirstScreenPictures } from './platform/picture-loads';
import { countSettled } from './platform/settle-count';
import { SpriteBank } from './platform/sprite-bank';
import type { HudState, ShellApi } from './shell-api';

export interface StartOptions {
  /**
   * Files loaded of those the loading screen waits for: at start the core and the menu's pictures,
   * later all 23 pictures (reported while they load, shown while a start waits for them).
   */
  onProgress(done: number, total: number): void;
  /** The loading screen shows again while a start waits for the pictures that are still loading. */
  onWait(waiting: boolean): void;
  onHud(state: HudState): void;
  /** Settles once the first screen has shown: the pictures it does without load after that. */
  firstScreenShown: Promise<void>;
}

/**
 * Starts the game; resolves with the shell's operations once its loop runs and the first screen
 * can show. The other pictures and the kill sample load once it has shown (the shell's `loadRest`).
 */
export async function startGame(options: StartOptions): Promise<ShellApi> {
  const audio = new SoundSynth();
  const sprites = new SpriteBank();
  const core = loadCore();
  const firstScreen = countSettled([core, ...sprites.loadEach(FirstScreenPictures)], options.onProgress);
  const module = await core;
  document.body.dataset['core'] = module.coreInfo();
  const canvas = document.getElementById('game');
  if (!(canvas instanceof HTMLCanvasElement)) throw new Error('No game canvas');
  const shell = new PageShell(module, canvas, options.onHud, { audio, sprites, loads: options });
  await shell.init(firstScreen, options.firstScreenShown);
  return shell;
}
