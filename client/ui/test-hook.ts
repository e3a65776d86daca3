// The test hook `window.belvaneUi`, published only on pages opened with "?ui-test": it shows
// given HUD states, can stand a recording fake in for the shell, and lists the shell calls the
// screens made. Separate from the shell's own automation object. With "?ui-test=screens" the
// page does not load the game at all, for tests of the screens against the fake.
import type { DesignerApi, DesignerState, HudState, MapChoice, Mode, ShellApi, ShellInfo } from '../shell-api';
import { firstPaintMarkup } from './mount';
import { MutatorCatalog } from './mutators';
import type { Screens } from './screens';

export type ShellCall = [string, ...unknown[]];

export interface FakeShellSetup {
  info?: Partial<ShellInfo>;
  /** Map picker rows per mode kind. */
  maps?: { ascent?: MapChoice[]; duel?: MapChoice[] };
}

export interface UiTestHook {
  /** Shows this HUD; from now on the shell's own pushes are ignored. */
  feed(state: HudState): void;
  /** The HUD shown now. */
  hud(): HudState;
  /** The shell operations called so far, with their arguments (queries left out). */
  calls(): ShellCall[];
  clearCalls(): void;
  /** Replaces the shell with a fake that only records; may be called again to change it. */
  fake(setup?: FakeShellSetup): void;
  /** The markup the client draws as its first paint. */
  firstPaint(): string;
}

declare global {
  interface Window {
    belvaneUi?: UiTestHook;
  }
}

// Queries, and the designer's report of its layout (sent on every resize), are not logged.
const queries = new Set(['info', 'mapChoices', 'defaultMapId', 'state', 'lists', 'toClipboard', 'arenaRect', 'setArea']);

/** A designer that answers with the blank arena and changes nothing. */
function fakeDesigner(): DesignerApi {
  const state: DesignerState = {
    tool: 'brick',
    wave: 0,
    wrapY: true,
    name: 'Untitled',
    bg: 'crypt',
    theme: 0,
    mirror: false,
    showGrid: true,
    spawnSlot: 0,
    enemyKind: 'slime',
    dirty: false,
    id: null,
    selected: null,
    plat: null,
    drawing: null,
    status: '',
    issues: ['No enemies — Hunt will spawn a slime'],
    stats: { plats: 3, pits: 0, enemies: 0, waves: 1 },
  };
  const nothing = (): void => undefined;
  return {
    state: () => state,
    arenaRect: () => ({ x: 0, y: 0, w: 960, h: 540 }),
    lists: () => ({ templates: [], maps: [] }),
    setTool: nothing,
    setWave: nothing,
    setSpawnSlot: nothing,
    setEnemyKind: nothing,
    setMirror: nothing,
    setShowGrid: nothing,
    setName: nothing,
    cycleBg: nothing,
    cycleTheme: nothing,
    run: nothing,
    setPlatKind: nothing,
    setTrap: nothing,
    note: nothing,
    toClipboard: () => '{}',
    fromClipboard: () => false,
    save: () => 'm0',
    deleteMap: nothing,
    restoreDeleted: () => false,
    openMap: () => false,
    openTemplate: () => false,
    takeText: () => false,
    setArea: nothing,
  };
}

export function wantsTestHook(): boolean {
  return new URLSearchParams(window.location.search).has('ui-test');
}

/** "?ui-test=screens": the screens alone, for tests that stand the fake in for the shell; the
 * game does not load. */
export function wantsScreensAlone(): boolean {
  return new URLSearchParams(window.location.search).get('ui-test') === 'screens';
}

function fakeShell(setup: FakeShellSetup): ShellApi {
  const info: ShellInfo = {
    running: true,
    playMapId: 'duel',
    fromEditor: false,
    lastAiCount: 1,
    lastKillGoal: 10,
    rules: {},
    settings: { music: true, sfx: true, shake: true },
    canContinue: false,
    ...setup.info,
  };
  const nothing = (): void => undefined;
  const kind = (mode: Mode): 'ascent' | 'duel' => (mode === 'ascent' ? 'ascent' : 'duel');
  return {
    info: () => info,
    unlock: nothing,
    play: nothing,
    retry: nothing,
    respawnHere: nothing,
    pause: nothing,
    resume: nothing,
    toMenu: nothing,
    setScreen: nothing,
    openEditor: nothing,
    leaveEditor: nothing,
    playCustom: nothing,
    setDifficulty: nothing,
    // Settings and rules change in the record, as the core's do.
    setSetting: (key, on) => void (info.settings = { ...info.settings, [key]: on }),
    setColourVision: nothing,
    setRule: (id, on) => void (info.rules = { ...info.rules, [id]: on }),
    setRulesAll: (on) => void (info.rules = Object.fromEntries(MutatorCatalog.map((m) => [m.id, on]))),
    setKillGoal: nothing,
    setAiCount: nothing,
    mapChoices: (mode) => setup.maps?.[kind(mode)] ?? [],
    defaultMapId: (mode) => (kind(mode) === 'ascent' ? 'tour' : 'duel'),
    hostOnline: nothing,
    joinOnline: nothing,
    startOnline: nothing,
    setPolledPads: nothing,
    setTouch: nothing,
    bindKey: () => ({ kind: 'bound', swappedAction: -1, taken: false }),
    bindPadButton: () => ({ kind: 'bound', swappedAction: -1, taken: false }),
    clearKey: nothing,
    clearPadButton: nothing,
    resetControls: nothing,
    setStickAims: nothing,
    designer: fakeDesigner(),
  };
}

export class TestHook {
  /** Set once a test feeds states: the shell's pushes no longer reach the screens. */
  pinned = false;
  private readonly log: ShellCall[] = [];

  constructor(private readonly screens: Screens) {}

  /** Wraps a shell so that every operation the screens call is logged (the designer's as
   * "designer.<name>"). */
  wrap(shell: ShellApi): ShellApi {
    const logging = <T extends object>(object: T, prefix: string): T => {
      const log = this.log;
      return new Proxy(object, {
        get(target, key, receiver) {
          const value: unknown = Reflect.get(target, key, receiver);
          if (typeof value !== 'function' || typeof key !== 'string' || queries.has(key)) return value;
          return (...args: unknown[]) => {
            log.push([prefix + key, ...structuredClone(args)]);
            return (value as (...a: unknown[]) => unknown).apply(target, args);
          };
        },
      });
    };
    const designer = logging(shell.designer, 'designer.');
    const wrapped = logging(shell, '');
    return new Proxy(wrapped, {
      get: (target, key, receiver) => (key === 'designer' ? designer : Reflect.get(target, key, receiver)),
    });
  }

  publish(): void {
    window.belvaneUi = {
      feed: (state) => {
        this.pinned = true;
        this.screens.setHud(structuredClone(state));
      },
      hud: () => structuredClone(this.screens.hud),
      calls: () => structuredClone(this.log),
      clearCalls: () => void this.log.splice(0),
      fake: (setup = {}) => {
        this.pinned = true;
        this.screens.attach(this.wrap(fakeShell(setup)));
      },
      firstPaint: firstPaintMarkup,
    };
  }
}
