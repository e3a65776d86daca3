// The contract between the screens and the game shell: the HUD record the shell pushes
// (as JSON from the core) and the operations the screens call for every user decision.
import type { TouchState } from 'belvane-core';

import { PlayerColors } from './ui/tables';
import type { BindResult, ControlsRecord } from './ui/controls-table';

export type Screen = 'menu' | 'how' | 'options' | 'lobby' | 'playing' | 'paused' | 'results' | 'editor';
export type Mode = 'ascent' | 'duel-local' | 'duel-ai' | 'duel-online';
export type ArrowKind = 'bolt' | 'bomb' | 'frost' | 'pierce' | 'seeker';

export interface DeathSplash {
  id: number;
  slot: number;
  kills: number;
  board: Array<{ slot: number; kills: number }>;
}

export interface Fighter {
  slot: number;
  hp: number;
  max: number;
  stocks: number;
  kills: number;
  arrow: string;
  you: boolean;
  /** Online: its player left the match. */
  left: boolean;
}

export interface LobbySeat {
  slot: number;
  filled: boolean;
  you: boolean;
}

/** Another page of an online room as this page reaches it. */
export interface NetLink {
  slot: number;
  rtt: number | null;
  relay: boolean;
  /** The TURN server its direct channel goes through, or "" when it goes without one. */
  turn: string;
}

/** The archers' palettes: the standard one and two for players who see colour differently. */
export type ColourVision = 'default' | 'redGreen' | 'blueYellow';
export type SlotShape = 'circle' | 'triangle' | 'square' | 'diamond';

/** How one slot shows: its colour's name, the colour, the hearts' lighter colour, its shape. */
export interface SlotLook {
  name: string;
  hex: string;
  /** "r,g,b", for colour functions with an alpha. */
  rgb: string;
  heart: string;
  shape: SlotShape;
}

export interface HudState {
  screen: Screen;
  mode: Mode;
  floor: number;
  floors: number;
  score: number;
  best: number;
  p1hp: number;
  p1max: number;
  p2hp: number;
  p2max: number;
  p1arrow: string;
  p2arrow: string;
  p1stocks: number;
  p2stocks: number;
  pads: number;
  banner: string;
  /** The archer the banner is about, shown in its colour; -1 none. */
  bannerSlot: number;
  result: string;
  resultKey: string;
  difficulty: number;
  floorName: string;
  combo: number;
  unlocked: string[];
  p2active: boolean;
  fighters: Fighter[];
  lobbySeats: LobbySeat[];
  canStart: boolean;
  netRole: 'host' | 'guest' | null;
  netCode: string;
  netStatus: string;
  netRtt: number | null;
  netError: string;
  netDirect: boolean;
  /** The TURN server the direct link of `netDirect` goes through, or "". */
  netTurn: string;
  /** In an online match, a peer has gone quiet for over a second. */
  netReconnecting: boolean;
  /** A guest whose room's match is already running, without a seat until the next one. */
  netWaiting: boolean;
  /** A guest without a seat that shows the running match, and plays the next one. */
  netWatching: boolean;
  /** A guest whose host has left: no match can follow in this room. */
  netHostLeft: boolean;
  /** A host with no other page left in its room. */
  netAlone: boolean;
  /** Every other page of the room: its seat (-1 none), round trip, and whether the relay serves it. */
  netLinks: NetLink[];
  clock: number;
  sudden: boolean;
  streak: number;
  showClock: boolean;
  killGoal: number;
  deathSplash: DeathSplash | null;
  /** The killer's slot while a duel's deciding kill plays again before the results, else -1. */
  finalKill: number;
  colourVision: ColourVision;
  /** The slots' shapes show beside their colours. */
  shapeMarks: boolean;
  /** Every slot's look in the chosen palette, by slot. */
  palette: SlotLook[];
}

/** The record the screens show before the shell exists (stored values default as well). */
export function defaultHud(best = 0, difficulty = 4, unlocked: string[] = ['bolt']): HudState {
  return {
    screen: 'menu',
    mode: 'ascent',
    floor: 1,
    floors: 5,
    score: 0,
    best,
    p1hp: 2,
    p1max: 2,
    p2hp: 0,
    p2max: 2,
    p1arrow: 'bolt',
    p2arrow: 'bolt',
    p1stocks: 3,
    p2stocks: 5,
    pads: 0,
    banner: '',
    bannerSlot: -1,
    result: '',
    resultKey: '',
    difficulty,
    floorName: '',
    combo: 0,
    unlocked,
    p2active: false,
    fighters: [],
    lobbySeats: [0, 1, 2, 3].map((slot) => ({ slot, filled: false, you: slot === 0 })),
    canStart: false,
    netRole: null,
    netCode: '',
    netStatus: 'idle',
    netRtt: null,
    netError: '',
    netDirect: false,
    netTurn: '',
    netReconnecting: false,
    netWaiting: false,
    netWatching: false,
    netHostLeft: false,
    netAlone: false,
    netLinks: [],
    clock: 0,
    sudden: false,
    streak: 0,
    showClock: false,
    killGoal: 0,
    deathSplash: null,
    finalKill: -1,
    colourVision: 'default',
    shapeMarks: false,
    palette: PlayerColors.map((look) => ({ ...look })),
  };
}

export interface MapChoice {
  id: string;
  name: string;
  /** "start", "official" or "yours": the picker's section. */
  group: string;
  /** One line under the name. */
  blurb: string;
}

export type SettingKey = 'music' | 'sfx' | 'shake';
/** Switches that a record of an older page may lack: missing reads as on. */
export type ExtraSettingKey = 'rumble' | 'killReplay';
/** Switches whose default the palette sets. */
export type PaletteSettingKey = 'shapeMarks';

/** What the screens read of the save and the shell besides the HUD. */
export interface ShellInfo {
  running: boolean;
  playMapId: string;
  fromEditor: boolean;
  lastAiCount: number;
  lastKillGoal: number;
  rules: Record<string, boolean>;
  settings: Record<SettingKey, boolean> & Partial<Record<ExtraSettingKey, boolean>>;
  /** Whether a climb is stored ("Continue" shows). */
  canContinue: boolean;
  /** The key and pad bindings (absent from a shell that keeps none). */
  controls?: ControlsRecord;
  /** Whether the touch stick aims now (the stored choice, else on for touch screens). */
  stickAims?: boolean;
}

/** The designer's state as the panel shows it (read from the core's LevelEditor). */
export interface DesignerState {
  tool: string;
  wave: number;
  wrapY: boolean;
  name: string;
  bg: string;
  theme: number;
  mirror: boolean;
  showGrid: boolean;
  spawnSlot: number;
  enemyKind: string;
  dirty: boolean;
  /** The library id the arena was loaded from or saved as. */
  id: string | null;
  selected: { t: 'plat' | 'pit' | 'spawn' | 'enemy'; i: number } | null;
  /** The selected platform, when a platform is selected. */
  plat: { kind: string; w: number; h: number; trap: string | null } | null;
  /** The rectangle being dragged out. */
  drawing: { w: number; h: number } | null;
  /** The status note while it shows, else "". */
  status: string;
  issues: string[];
  stats: { plats: number; pits: number; enemies: number; waves: number };
}

export interface DesignerLists {
  templates: Array<{ id: string; name: string }>;
  /** Stored maps, newest first. */
  maps: Array<{ id: string; name: string; updated: number | null }>;
}

/** Edits of the designer that take no argument. */
export type DesignerOp = 'undo' | 'redo' | 'newBlank' | 'fillFloor' | 'mirrorX' | 'duplicate' | 'toggleWrap';

/** The designer panel's door to the editor and the map library; each call acts at once. */
export interface DesignerApi {
  state(): DesignerState;
  /** Where the arena lies on the page as last drawn, CSS pixels from the canvas's corner. */
  arenaRect(): { x: number; y: number; w: number; h: number };
  lists(): DesignerLists;
  setTool(id: string): void;
  setWave(n: number): void;
  setSpawnSlot(slot: number): void;
  setEnemyKind(kind: string): void;
  setMirror(on: boolean): void;
  setShowGrid(on: boolean): void;
  setName(text: string): void;
  cycleBg(step: number): void;
  cycleTheme(step: number): void;
  run(op: DesignerOp): void;
  setPlatKind(kind: string): void;
  /** "crack" or "nova"; null clears. */
  setTrap(trap: string | null): void;
  note(text: string): void;
  toClipboard(): string;
  fromClipboard(text: string): boolean;
  /** The save step with the name field's text; returns the map id, or "" when storage refused it. */
  save(nameField: string): string;
  /** Deletes a stored map and keeps it in the bin until the next delete. */
  deleteMap(id: string): void;
  /** Puts the map of the latest delete back in its place; false when none is binned or storage
   * refused it. */
  restoreDeleted(): boolean;
  openMap(id: string): boolean;
  openTemplate(id: string): boolean;
  /** Arena text from a file or a share link, noted in that source's words; false changes nothing. */
  takeText(text: string, source: 'import' | 'link'): boolean;
  /** The part of the canvas the panel leaves free for the arena, CSS pixels from the canvas's
   * corner; a zero size gives the arena the whole canvas. */
  setArea(x: number, y: number, w: number, h: number): void;
}

/** Every operation the screens call; each takes effect between two frames. */
/** A recording being watched, as the core reports it for the playback bar. */
export interface WatchState {
  at: number; // s into the match
  length: number; // s
  paused: boolean;
  speed: number; // 0.25 .. 4
  finalKill: number | null; // s, the deciding kill
  result: string;
  mode: Mode;
  map: string;
}

/** Recorded matches: watching one, the recent list, sharing (client/platform/page-recordings). */
export interface RecordingApi {
  watchLatest(): string;
  watchText(text: string): string;
  watchPacked(packed: string): Promise<string>;
  watchedForSharing(): Promise<{ packed: string; text: string } | null>;
  control(command: string, value?: number): void;
  state(): WatchState | null;
  list(): import('./platform/recording-store').RecentMatch[];
  setKept(id: string, kept: boolean): import('./platform/recording-store').RecentMatch[];
}

export interface ShellApi {
  info(): ShellInfo;
  unlock(): void;
  play(mode: Mode, resume?: boolean, mapId?: string): void;
  retry(): void;
  respawnHere(): void;
  pause(): void;
  resume(): void;
  toMenu(): void;
  setScreen(screen: 'menu' | 'how' | 'options' | 'lobby'): void;
  openEditor(): void;
  leaveEditor(): void;
  playCustom(mode: Mode): void;
  setDifficulty(n: number): void;
  setSetting(key: SettingKey | ExtraSettingKey | PaletteSettingKey, value: boolean): void;
  /** The archers' palette; shape marks take its default. */
  setColourVision(vision: ColourVision): void;
  /** Straight to the results while the deciding kill plays again. */
  skipReplay?(): void;
  setRule(id: string, on: boolean): void;
  setRulesAll(on: boolean): void;
  setKillGoal(n: number): void;
  setAiCount(n: number): void;
  /** Map picker rows for a mode kind ("ascent" or a duel). */
  mapChoices(mode: Mode): MapChoice[];
  defaultMapId(mode: Mode): string;
  hostOnline(mapId?: string, killGoal?: number): void;
  joinOnline(code: string): void;
  startOnline(): void;
  /** The pad count the screens polled, handed to the input devices. */
  setPolledPads(count: number): void;
  /** The touch record written by the on-screen controls. */
  setTouch(touch: TouchRecord): void;
  /** Options → Controls: rebinding, by the core's action and cell indices. */
  bindKey(player: number, action: number, cell: number, code: string): BindResult;
  bindPadButton(action: number, cell: number, button: number): BindResult;
  clearKey(player: number, action: number, cell: number): void;
  clearPadButton(action: number, cell: number): void;
  resetControls(): void;
  setStickAims(on: boolean): void;
  /** The designer panel's operations. */
  readonly designer: DesignerApi;
  /** Recorded matches, where the page keeps them. */
  readonly recordings?: RecordingApi;
}

/** The on-screen controls' state, read by the input devices each step: the core's own record. */
export type TouchRecord = TouchState;
