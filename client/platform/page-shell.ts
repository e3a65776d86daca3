// The page half of the game shell. The core's shell decides everything; this side owns what
// needs a browser: the canvas and its size, the animation-frame loop, the pictures, the sound
// synthesiser, the device capture, the page's store and the automation object. Once per
// animation frame it advances the core, replays its display list, plays its sound events and
// hands the HUD record to the screens when one is due. Online, it carries the session's messages
// between the core and the peer mesh (net-bridge.ts) once per frame, and a hidden page keeps
// stepping the game from a worker's timer (frame-clock.ts).
import type { BelvaneCore, CoreShell } from 'belvane-core';

import { GestureUnlock } from '../audio/gesture-unlock';
import { SoundSynth } from '../audio/sound-synth';
import { browserImpairmentClock, ImpairedSends, type Impairment } from '../net/impaired-sends';
import { browserMeshPlatform } from '../net/mesh-platform';
import type {
  DesignerApi,
  DesignerLists,
  DesignerOp,
  DesignerState,
  HudState,
  MapChoice,
  Mode,
  ColourVision,
  ExtraSettingKey,
  PaletteSettingKey,
  SettingKey,
  ShellApi,
  ShellInfo,
  TouchRecord,
} from '../shell-api';
import type { BindResult } from '../ui/controls-table';
import { execute, filteredCopy, prepareFilteredCopies } from './canvas-executor';
import { DeviceCapture, isEditable, pageTargets } from './devices';
import { FrameClock } from './frame-clock';
import { whenIdle } from './idle';
import { NetBridge } from './net-bridge';
import { playRumbles } from './rumble';
import type { Progress } from './settle-count';
import { SpriteBank } from './sprite-bank';
import { PageRecordings } from './page-recordings';
import { PageStorage } from './storage';

const STEP = 1 / 60;

/**
 * The screens drawn over the title backdrop, whose only motion is the slow drift of a glow (a few
 * pixels a second): repainting it every frame costs the page's thread a full-window picture for
 * nothing a player can see, so it is repainted every `TitleRepaintMs`.
 */
const TitleScreens: ReadonlySet<string> = new Set(['menu', 'how', 'options', 'lobby']);
const TitleRepaintMs = 100;

/** Where the shell reports the loads a start waits for (the loading screen). */
export interface LoadWatch {
  onProgress: Progress;
  onWait(waiting: boolean): void;
}

function entropySeed(): [number, number] {
  const words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return [words[0] ?? 1, words[1] ?? 2];
}

export class PageShell implements ShellApi {
  readonly core: CoreShell;
  readonly recordings: PageRecordings;
  readonly audio: SoundSynth;
  readonly sprites: SpriteBank;
  private readonly ctx: CanvasRenderingContext2D;
  private readonly devices: DeviceCapture;
  private readonly reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  /** A finger is the main pointer: the touch stick aims unless the player switched that off. */
  private readonly touchScreen = matchMedia('(pointer: coarse)');
  /** What this page sends on its data channels; a test may slow it down or lose some (off by default). */
  readonly netImpairment = new ImpairedSends(browserImpairmentClock());
  private readonly net = new NetBridge(() => ({ ...browserMeshPlatform(), sendFrame: this.netImpairment.send }));
  private readonly clock: FrameClock;
  /** Unlocks the audio on any press while it is not running (a guest who came by link). */
  private readonly gestures = new GestureUnlock(
    window,
    () => this.unlock(),
    () => this.audio.running,
  );
  private running = false;
  private readonly loads: LoadWatch | undefined;
  /** The pictures and the sample the first screen does without, once asked for. */
  private rest: Promise<void> | null = null;
  private restLoaded = false;
  /** A start asked for while they load; the latest one runs when they have. */
  private pendingStart: (() => void) | null = null;
  /** The display list's string table, split anew only when its version moves. */
  private strings: string[] = [];
  private stringsVersion = -1;
  /** The last HUD text and watch state pushed: identical ones are not handed on. */
  private hudText = '';
  private watchText = '';
  /** The core's info record, parsed anew only when its version moves. */
  private infoRecord: ShellInfo | null = null;
  private infoVersion = -1;
  /** The screen of the latest HUD record, and when the title backdrop was last painted. */
  private shownScreen = '';
  private titlePaintedAt = -Infinity;
  private textFocus = false;
  readonly designer: DesignerApi;
  private readonly sheetFilters: Array<[number, string]>;
  /** Milliseconds spent per frame in the core's frame call and in the executor (for figures). */
  readonly timings = { core: [] as number[], draw: [] as number[], commands: 0 };

  constructor(
    module: BelvaneCore,
    private readonly canvas: HTMLCanvasElement,
    private readonly onHud: (state: HudState) => void,
    parts: { audio: SoundSynth; sprites: SpriteBank; loads?: LoadWatch },
  ) {
    this.audio = parts.audio;
    this.sprites = parts.sprites;
    this.loads = parts.loads;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('No 2D context');
    this.ctx = ctx;
    const storage = PageStorage.fromWindow();
    const store = {
      get: (key: string) => storage.get(key),
      set: (key: string, text: string) => storage.set(key, text),
    };
    this.clock = new FrameClock(this.loop, () => this.net.active);
    const [hi, lo] = entropySeed();
    this.core = new module.CoreShell(store, hi, lo);
    this.recordings = new PageRecordings(this.core, storage, (run) => this.command(run));
    this.sheetFilters = JSON.parse(module.sheetFilters()) as Array<[number, string]>;
    this.devices = new DeviceCapture(this.core, pageTargets(canvas));
    this.devices.attach();
    this.gestures.attach();
    this.core.setTouchScreen(this.touchScreen.matches);
    this.touchScreen.addEventListener?.('change', this.onPointerKind);
    this.designer = designerApi(this.core);
    this.resize();
    window.addEventListener('resize', this.resize);
    document.addEventListener('visibilitychange', this.onVisibility);
    window.addEventListener('pagehide', this.onPageHide);
  }

  /**
   * Waits for what the first screen draws (loading, started by the caller), then starts the loop.
   * The rest loads from the first idle moment after `restAfter` settles (the first screen has
   * shown and the connection is free), or at once when a start needs it.
   */
  async init(firstScreen: Promise<unknown>, restAfter: Promise<unknown> = Promise.resolve()): Promise<void> {
    await firstScreen;
    installAutomation(this);
    this.core.init(performance.now());
    this.running = true;
    this.clock.start();
    this.pushHud();
    void restAfter.finally(() => whenIdle(() => void this.loadRest()));
  }

  /** Loads every picture and the kill sample (once); settles when all have settled. */
  loadRest(): Promise<void> {
    this.rest ??= Promise.all([this.sprites.load(this.loads?.onProgress), this.audio.prefetch()]).then(() => {
      // Tinted and flashing sprites come from filtered copies of their sheets, made on first use
      // and, for every filter the core can draw, in idle moments before that.
      prepareFilteredCopies(this.sheetFilters, this.sprites.pictures);
      this.sprites.decodeAhead();
      this.restLoaded = true;
    });
    return this.rest;
  }

  /**
   * Runs `start` (a match, the designer, or a lobby, whose match another page may start) once
   * every picture and the kill sample have loaded: now when they have, otherwise after a wait that
   * the loading screen shows. A start asked for during the wait replaces the one waiting.
   */
  private afterLoads(start: () => void): void {
    if (this.restLoaded) {
      start();
      return;
    }
    const waitShown = this.pendingStart !== null;
    this.pendingStart = start;
    if (waitShown) return;
    this.loads?.onWait(true);
    void this.loadRest().then(() => {
      const run = this.pendingStart;
      this.pendingStart = null;
      this.loads?.onWait(false);
      run?.();
    });
  }

  destroy(): void {
    this.clock.stop();
    this.devices.detach();
    this.gestures.detach();
    window.removeEventListener('resize', this.resize);
    document.removeEventListener('visibilitychange', this.onVisibility);
    window.removeEventListener('pagehide', this.onPageHide);
    this.touchScreen.removeEventListener?.('change', this.onPointerKind);
    this.core.destroy();
    this.net.run(this.core.netOut(), true);
  }

  private readonly onPointerKind = (): void => {
    this.core.setTouchScreen(this.touchScreen.matches);
  };

  // The page is going away (or into the back-forward cache): save now, and say goodbye online.
  private readonly onPageHide = (): void => {
    this.core.destroy();
    this.net.run(this.core.netOut(), true);
  };

  /** Carries out what the core's session queued, now rather than after the next frame. */
  private flushNet(): void {
    this.net.run(this.core.netOut());
  }

  /** Every filtered sheet the core may draw, as PNG data (null where the sheet is missing). */
  filteredCopies(): { picture: number; filter: string; png: string | null }[] {
    return this.sheetFilters.map(([picture, filter]) => {
      const sheet = this.sprites.pictures[picture];
      const copy = sheet ? filteredCopy(sheet, filter) : null;
      return { picture, filter, png: copy instanceof HTMLCanvasElement ? copy.toDataURL() : null };
    });
  }

  /** Hands the HUD to the screens, unless it reads as the last one did. */
  pushHud(): void {
    const text = this.core.hudJson();
    // The playback bar reads the watch state when the screens render: a change of that alone (a
    // pause, the match played to its end, a new speed) is news to them as well.
    const watch = this.core.watchJson();
    if (text === this.hudText && watch === this.watchText) return;
    this.hudText = text;
    this.watchText = watch;
    const state = JSON.parse(text) as HudState;
    this.shownScreen = state.screen;
    this.recordings.afterHud(state);
    this.onHud(state);
  }

  private readonly resize = (): void => {
    const parent = this.canvas.parentElement;
    const width = parent?.clientWidth || window.innerWidth;
    const height = parent?.clientHeight || window.innerHeight;
    this.core.resize(width, height, window.devicePixelRatio || 1);
    const [backingWidth, backingHeight] = this.core.backingSize();
    this.canvas.width = backingWidth;
    this.canvas.height = backingHeight;
    this.canvas.style.width = `${width}px`;
    this.canvas.style.height = `${height}px`;
    // On a large screen the core keeps the backing store below the window's pixels; the browser
    // stretches it without smoothing, so the arena's pixels stay crisp (at one to one, a no-op).
    this.canvas.style.imageRendering = 'pixelated';
    // A new size clears the canvas.
    this.titlePaintedAt = -Infinity;
  };

  /** The canvas's backing size and the CSS size it is shown at. */
  canvasSize(): { width: number; height: number; cssWidth: number; cssHeight: number } {
    const { width, height, clientWidth, clientHeight } = this.canvas;
    return { width, height, cssWidth: clientWidth, cssHeight: clientHeight };
  }

  /** Caps the arena's canvas pixels per unit (0: the device's full resolution), for figures. */
  setMaxArenaScale(scale: number): void {
    this.core.setMaxArenaScale(scale);
    this.resize();
  }

  private readonly onVisibility = (): void => {
    if (document.visibilityState === 'hidden') {
      this.core.onHidden();
      this.pushHud();
    } else {
      this.audio.resume();
    }
  };

  /** One frame: drawn on an animation frame, undrawn on a hidden page's worker tick. */
  private readonly loop = (stamp: number, drawn: boolean): void => {
    if (drawn) {
      this.devices.pollGamepads();
      this.gestures.pollPads();
    }
    // The designer's shortcuts stay quiet while a text field (the arena name) has the keyboard.
    const typing = isEditable(document.activeElement);
    if (typing !== this.textFocus) {
      this.textFocus = typing;
      this.core.setTextFocus(typing);
    }
    const batch = this.net.takeBatch();
    if (batch) this.core.netIn(batch);
    const started = performance.now();
    const painted = drawn && !this.titleAtRest(stamp);
    const [steps, hudDue, resumed] = this.core.frame(stamp, this.reducedMotion.matches, stamp / 1000, painted);
    this.flushNet();
    const sounds = this.core.drainSounds();
    if (sounds) {
      this.audio.playEvents(
        sounds.split(' ').map((event) => {
          const [effect = '', kind] = event.split(':');
          return { effect, kind };
        }),
      );
    }
    playRumbles(this.core.drainRumble(), navigator);
    for (let i = 0; i < steps; i++) this.audio.tick(STEP);
    // A pause press that resumed must take the dialog down before the next key arrives.
    if (!painted) {
      if (hudDue || resumed) this.pushHud();
      return;
    }
    const stringsVersion = this.core.displayStringsVersion();
    if (stringsVersion !== this.stringsVersion) {
      this.stringsVersion = stringsVersion;
      const joined = this.core.displayStrings();
      this.strings = joined ? joined.split('\x1f') : [];
    }
    const list = this.core.displayList();
    const drawing = performance.now();
    execute(this.ctx, list, this.strings, this.sprites.pictures);
    const done = performance.now();
    this.recordTiming(drawing - started, done - drawing);
    if (hudDue || resumed) this.pushHud();
  };

  /** Whether this frame may leave the title backdrop as it is (see `TitleRepaintMs`). */
  private titleAtRest(stamp: number): boolean {
    if (!TitleScreens.has(this.shownScreen)) {
      this.titlePaintedAt = -Infinity;
      return false;
    }
    if (stamp - this.titlePaintedAt < TitleRepaintMs) return true;
    this.titlePaintedAt = stamp;
    return false;
  }

  private recordTiming(core: number, draw: number): void {
    const t = this.timings;
    t.core.push(core);
    t.draw.push(draw);
    if (t.core.length > 600) {
      t.core.shift();
      t.draw.shift();
    }
    t.commands = this.core.commandCount();
  }

  // ---- ShellApi: every operation takes effect between two frames, then shows --------------------

  private command(run: () => void): void {
    if (!this.running) return;
    run();
    this.flushNet();
    this.pushHud();
  }

  info(): ShellInfo {
    const version = this.core.infoVersion();
    if (version !== this.infoVersion || !this.infoRecord) {
      this.infoVersion = version;
      this.infoRecord = JSON.parse(this.core.infoJson()) as ShellInfo;
    }
    this.infoRecord.running = this.running;
    return this.infoRecord;
  }

  unlock(): void {
    const { settings } = this.info();
    this.audio.unlock({ music: settings.music, sfx: settings.sfx });
  }

  play(mode: Mode, resume = false, mapId?: string): void {
    this.unlock();
    this.afterLoads(() => this.command(() => this.core.play(mode, resume, mapId ?? '')));
  }
  retry(): void {
    this.unlock();
    this.command(() => this.core.retry());
  }
  respawnHere(): void {
    this.command(() => this.core.respawnHere());
  }
  pause(): void {
    this.command(() => this.core.pause());
  }
  resume(): void {
    this.command(() => this.core.resume());
  }
  toMenu(): void {
    this.command(() => this.core.toMenu());
  }
  setScreen(screen: 'menu' | 'how' | 'options' | 'lobby'): void {
    this.command(() => this.core.setScreen(screen));
  }
  openEditor(): void {
    this.unlock();
    this.afterLoads(() => this.command(() => this.core.openEditor()));
  }
  leaveEditor(): void {
    this.command(() => this.core.leaveEditor());
  }
  playCustom(mode: Mode): void {
    this.unlock();
    this.afterLoads(() => this.command(() => this.core.playCustom(mode)));
  }
  setDifficulty(n: number): void {
    this.command(() => this.core.setDifficulty(n));
  }
  setColourVision(vision: ColourVision): void {
    this.command(() => this.core.setColourVision(vision));
  }
  setSetting(key: SettingKey | ExtraSettingKey | PaletteSettingKey, value: boolean): void {
    this.command(() => this.core.setSetting(key, value));
    if (key === 'music') this.audio.setMusic(value);
    if (key === 'sfx') this.audio.setSfx(value);
  }
  skipReplay(): void {
    this.command(() => this.core.skipReplay());
  }
  setRule(id: string, on: boolean): void {
    this.command(() => this.core.setRule(id, on));
  }
  setRulesAll(on: boolean): void {
    this.command(() => this.core.setRulesAll(on));
  }
  setKillGoal(n: number): void {
    this.command(() => this.core.setKillGoal(n));
  }
  setAiCount(n: number): void {
    this.command(() => this.core.setAiCount(n));
  }
  mapChoices(mode: Mode): MapChoice[] {
    return JSON.parse(this.core.mapChoicesJson(mode)) as MapChoice[];
  }
  defaultMapId(mode: Mode): string {
    return mode === 'ascent' ? 'tour' : 'duel';
  }
  hostOnline(mapId?: string, killGoal?: number): void {
    this.unlock();
    this.afterLoads(() => this.command(() => this.core.hostOnline(mapId ?? '', killGoal ?? 0)));
  }
  joinOnline(code: string): void {
    this.unlock();
    this.afterLoads(() => this.command(() => this.core.joinOnline(code)));
  }
  startOnline(): void {
    this.command(() => this.core.startOnline());
  }
  setPolledPads(count: number): void {
    this.core.setPads(count);
  }
  setTouch(t: TouchRecord): void {
    this.core.setTouch(t);
  }
  bindKey(player: number, action: number, cell: number, code: string): BindResult {
    let result = '';
    this.command(() => (result = this.core.bindKey(player, action, cell, code)));
    return result ? (JSON.parse(result) as BindResult) : { kind: 'ignored', swappedAction: -1, taken: false };
  }
  bindPadButton(action: number, cell: number, button: number): BindResult {
    let result = '';
    this.command(() => (result = this.core.bindPadButton(action, cell, button)));
    return result ? (JSON.parse(result) as BindResult) : { kind: 'ignored', swappedAction: -1, taken: false };
  }
  clearKey(player: number, action: number, cell: number): void {
    this.command(() => this.core.clearKey(player, action, cell));
  }
  clearPadButton(action: number, cell: number): void {
    this.command(() => this.core.clearPadButton(action, cell));
  }
  resetControls(): void {
    this.command(() => this.core.resetControls());
  }
  setStickAims(on: boolean): void {
    this.command(() => this.core.setStickAims(on));
  }
}

/** The designer panel's operations on the core's editor and map library. */
function designerApi(core: CoreShell): DesignerApi {
  // The editor's state, parsed anew only when its version moves: the same object until then.
  let state: DesignerState | null = null;
  let stateVersion = -1;
  const ops: Record<DesignerOp, () => void> = {
    undo: () => core.editorUndo(),
    redo: () => core.editorRedo(),
    newBlank: () => core.editorNewBlank(),
    fillFloor: () => core.editorFillFloor(),
    mirrorX: () => core.editorMirrorX(),
    duplicate: () => core.editorDuplicate(),
    toggleWrap: () => core.editorToggleWrap(),
  };
  return {
    state: () => {
      const version = core.designerVersion();
      if (version !== stateVersion || !state) {
        stateVersion = version;
        state = JSON.parse(core.designerJson()) as DesignerState;
      }
      return state;
    },
    arenaRect: () => JSON.parse(core.designerArenaJson()) as ReturnType<DesignerApi['arenaRect']>,
    lists: () => JSON.parse(core.designerListsJson()) as DesignerLists,
    setTool: (id) => core.editorTool(id),
    setWave: (n) => core.editorWave(n),
    setSpawnSlot: (slot) => core.editorSpawnSlot(slot),
    setEnemyKind: (kind) => core.editorEnemyKind(kind),
    setMirror: (on) => core.editorMirror(on),
    setShowGrid: (on) => core.editorShowGrid(on),
    setName: (text) => core.editorName(text),
    cycleBg: (step) => core.editorCycleBg(step),
    cycleTheme: (step) => core.editorCycleTheme(step),
    run: (op) => ops[op](),
    setPlatKind: (kind) => core.editorPlatKind(kind),
    setTrap: (trap) => core.editorTrap(trap ?? ''),
    note: (text) => core.editorNote(text),
    toClipboard: () => core.editorToClipboard(),
    fromClipboard: (text) => core.editorFromClipboard(text),
    save: (nameField) => core.editorSave(nameField, Date.now()),
    deleteMap: (id) => core.editorDelete(id),
    restoreDeleted: () => core.editorRestoreDeleted(),
    takeText: (text, source) => core.editorTakeText(text, source),
    setArea: (x, y, w, h) => core.editorArea(x, y, w, h),
    openMap: (id) => core.editorOpenMap(id),
    openTemplate: (id) => core.editorOpenTemplate(id),
  };
}

/** `window.belvane`: drives and inspects the game from a script (tests, tooling). */
function installAutomation(shell: PageShell): void {
  const core = shell.core;
  const pushing =
    (run: () => void): (() => void) =>
    () => {
      run();
      shell.pushHud();
    };
  const automation = {
    getYaw: () => core.getYaw(),
    getSpeed: () => core.getSpeed(),
    getX: () => core.getX(),
    getY: () => core.getY(),
    getHp: () => core.getHp(),
    wound: pushing(() => core.wound()),
    die: pushing(() => core.die()),
    frag: pushing(() => core.frag()),
    setPos: (x: number, y: number) => core.setPos(x, y),
    setKeys: (codes: string[]) => core.setKeys([...codes]),
    setSteer: (n: number) => core.setSteer(n),
    dump: () => JSON.parse(core.dump()) as unknown,
    // Beyond the list above, for tests: start a match directly and read the page's state.
    test: {
      // Both settle once the start has run: it waits for the pictures still loading.
      play: async (mode: Mode, mapId?: string) => {
        shell.play(mode, false, mapId);
        await shell.loadRest();
      },
      hostOnline: async (mapId?: string, killGoal?: number) => {
        shell.hostOnline(mapId, killGoal);
        await shell.loadRest();
      },
      /**
       * Delays (`delayMs` ± `jitterMs`) what this page sends on its data channels and loses a
       * share (`loss`) of its state frames, on every mesh, now or later; null switches it off.
       * Returns the settings in force.
       */
      impairNet: (impairment: Partial<Impairment> | null) => shell.netImpairment.set(impairment),
      blackoutNet: (ms: number) => shell.netImpairment.blackout(ms),
      hud: () => JSON.parse(core.hudJson()) as HudState,
      timings: () => shell.timings,
      setMaxArenaScale: (scale: number) => shell.setMaxArenaScale(scale),
      /** The canvas's backing size and the CSS size it is shown at. */
      canvasSize: () => shell.canvasSize(),
      sprites: () => shell.sprites.pictures.map((p) => p !== null),
      /** Settles once every picture and the kill sample have (they load after the first screen). */
      loaded: () => shell.loadRest(),
      filteredCopies: () => shell.filteredCopies(),
      audio: () => shell.audio,
      shell: () => shell as ShellApi,
      /** Milliseconds from navigation start to the running shell. */
      readyAt: performance.now(),
    },
  };
  (window as unknown as { belvane: typeof automation }).belvane = automation;
}
