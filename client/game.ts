// The game module: loads the core and drives it. Kept apart from the page shell so that the
// shell paints at once while the core and its pictures load.
import { loadCore } from './platform/core';
import { defaultHud, type HudState, type ShellApi } from './shell-api';

export interface StartOptions {
  onProgress(done: number, total: number): void;
  onHud(state: HudState): void;
}

/** Starts the game; resolves with the shell's operations once it runs. */
export async function startGame(options: StartOptions): Promise<ShellApi> {
  const core = await loadCore();
  document.body.dataset['core'] = core.coreInfo();
  options.onProgress(0, 23);
  const shell = menuOnlyShell(options.onHud);
  options.onHud(defaultHud());
  return shell;
}

// Until the core's shell is bound, the menus work against this stand-in: screens and settings
// change, matches do not start.
function menuOnlyShell(onHud: (state: HudState) => void): ShellApi {
  const hud = defaultHud();
  const settings = { music: true, sfx: true, shake: true };
  const rules: Record<string, boolean> = {};
  const push = (): void => onHud({ ...hud });
  const nothing = (): void => undefined;
  return {
    info: () => ({
      running: true,
      playMapId: 'duel',
      fromEditor: false,
      lastAiCount: 1,
      lastKillGoal: 10,
      rules,
      settings,
      canContinue: false,
    }),
    unlock: nothing,
    play: nothing,
    retry: nothing,
    respawnHere: nothing,
    pause: nothing,
    resume: nothing,
    toMenu: () => ((hud.screen = 'menu'), push()),
    setScreen: (screen) => ((hud.screen = screen), push()),
    openEditor: nothing,
    leaveEditor: nothing,
    playCustom: nothing,
    setDifficulty: (n) => ((hud.difficulty = Math.min(10, Math.max(1, Math.round(n)))), push()),
    setSetting: (key, value) => ((settings[key] = value), push()),
    setRule: (id, on) => ((rules[id] = on), push()),
    setRulesAll: nothing,
    setKillGoal: nothing,
    setAiCount: nothing,
    mapChoices: () => [],
    defaultMapId: () => 'duel',
    hostOnline: nothing,
    joinOnline: nothing,
    startOnline: nothing,
    setPolledPads: nothing,
    setTouch: nothing,
  };
}
