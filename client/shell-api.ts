// The contract between the screens and the game shell: the HUD record the shell pushes
// (as JSON from the core) and the operations the screens call for every user decision.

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
}

export interface LobbySeat {
  slot: number;
  filled: boolean;
  you: boolean;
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
  clock: number;
  sudden: boolean;
  streak: number;
  showClock: boolean;
  killGoal: number;
  deathSplash: DeathSplash | null;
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
    clock: 0,
    sudden: false,
    streak: 0,
    showClock: false,
    killGoal: 0,
    deathSplash: null,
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

/** What the screens read of the save and the shell besides the HUD. */
export interface ShellInfo {
  running: boolean;
  playMapId: string;
  fromEditor: boolean;
  lastAiCount: number;
  lastKillGoal: number;
  rules: Record<string, boolean>;
  settings: Record<SettingKey, boolean>;
  /** Whether a climb is stored ("Continue" shows). */
  canContinue: boolean;
}

/** Every operation the screens call; each takes effect between two frames. */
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
  setSetting(key: SettingKey, value: boolean): void;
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
}

/** The on-screen controls' state, read by the input devices each step. */
export interface TouchRecord {
  moveX: number;
  jump: boolean;
  shoot: boolean;
  dodge: boolean;
  drop: boolean;
  aimX: number;
  aimY: number;
}
