// Drives the real game page through its automation object (`window.belvane`).
import type { Page } from 'playwright-core';

import type { HudState, ShellApi } from '../../client/shell-api';

export interface DumpPlayer {
  slot: number;
  x: number;
  y: number;
  hp: number;
  dead: boolean;
  isAi: boolean;
  aimDir: number;
  cooldown: number;
}

export interface Dump {
  screen: string;
  mode: string;
  netRole: string | null;
  localSlot: number;
  twoKeyboard: boolean;
  pads: number;
  arrows: number;
  /** Every arrow in the air: position and velocity (units, units/s; y down). */
  arrowsInFlight: Array<{ x: number; y: number; vx: number; vy: number }>;
  players: DumpPlayer[];
  netStatus: string;
  peers: unknown[];
  rtt: number | null;
}

type Automation = {
  dump(): Dump;
  setKeys(codes: string[]): void;
  setPos(x: number, y: number): void;
  getX(): number;
  getY(): number;
  die(): void;
  frag(): void;
  test: {
    play(mode: string, mapId?: string): void;
    hostOnline(mapId?: string, killGoal?: number): Promise<void>;
    hud(): HudState;
    timings(): { core: number[]; draw: number[]; commands: number };
    setMaxArenaScale(scale: number): void;
    canvasSize(): { width: number; height: number; cssWidth: number; cssHeight: number };
    sprites(): boolean[];
    loaded(): Promise<void>;
    readyAt: number;
    audio(): { killRaw: ArrayBuffer | null };
    shell(): ShellApi;
  };
};

declare global {
  interface Window {
    belvane?: Automation;
  }
}

/** Waits until the shell runs (the automation object exists). */
export async function waitForGame(page: Page): Promise<void> {
  await page.waitForFunction(() => window.belvane !== undefined, undefined, { timeout: 30_000 });
}

export async function waitForScreen(page: Page, name: string): Promise<void> {
  await page.waitForFunction((n) => window.belvane!.dump().screen === n, name);
}

export function hud(page: Page): Promise<HudState> {
  return page.evaluate(() => window.belvane!.test.hud());
}

/**
 * Waits until a newly placed local archer can act and rests: past its spawn delay (0.4 s, at
 * least one step per frame makes 30 frames enough) and at the same height over five frames.
 */
export async function settle(page: Page, timeoutMs = 10_000): Promise<void> {
  const settled = await page.evaluate(
    (deadlineMs) =>
      new Promise<boolean>((done) => {
        let last = Number.NaN;
        let still = 0;
        let seen = 0;
        const start = performance.now();
        const next = (): void => {
          const y = window.belvane!.getY();
          still = y === last ? still + 1 : 0;
          last = y;
          seen += 1;
          if (seen >= 30 && still >= 5) done(true);
          else if (performance.now() - start > deadlineMs) done(false);
          else requestAnimationFrame(next);
        };
        requestAnimationFrame(next);
      }),
    timeoutMs,
  );
  if (!settled) throw new Error(`the archer did not come to rest within ${timeoutMs} ms`);
}

export function dump(page: Page): Promise<Dump> {
  return page.evaluate(() => window.belvane!.dump());
}

export async function play(page: Page, mode: string, mapId?: string): Promise<void> {
  await page.evaluate(([m, id]) => window.belvane!.test.play(m!, id), [mode, mapId] as const);
}

export async function setKeys(page: Page, codes: string[]): Promise<void> {
  await page.evaluate((list) => window.belvane!.setKeys(list), codes);
}

/** Resolves after `count` animation frames. Runs in the page, under any driver's `evaluate`. */
export function framesInPage(count: number): Promise<void> {
  return new Promise<void>((done) => {
    let left = count;
    const next = (): void => {
      left -= 1;
      if (left <= 0) done();
      else requestAnimationFrame(next);
    };
    requestAnimationFrame(next);
  });
}

/** Waits for `count` animation frames of the page. */
export async function frames(page: Page, count: number): Promise<void> {
  await page.evaluate(framesInPage, count);
}

/**
 * The colours of every 97th pixel of the game's canvas: a drawn picture shows hundreds, a canvas
 * cleared to the page colour one. Runs in the page, under any driver's `evaluate`.
 */
export function canvasColours(): number {
  const canvas = document.getElementById('game') as HTMLCanvasElement;
  const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
  const seen = new Set<number>();
  for (let i = 0; i < data.length; i += 4 * 97) seen.add((data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!);
  return seen.size;
}

/** The dump after each of the next `count` animation frames. */
export async function watch(page: Page, count: number): Promise<Dump[]> {
  return page.evaluate(
    (n) =>
      new Promise<Dump[]>((done) => {
        const seen: Dump[] = [];
        const next = (): void => {
          seen.push(window.belvane!.dump());
          if (seen.length >= n) done(seen);
          else requestAnimationFrame(next);
        };
        requestAnimationFrame(next);
      }),
    count,
  );
}

/**
 * Four pads, each weaving left and right, jumping now and then and shooting all the time; at rest
 * (stick centred, nothing pressed) while the page's `padsAtRest` is true, as on a menu left alone.
 */
export function busyPads(): void {
  const pads = [0, 1, 2, 3].map((index) => ({
    id: `Pad ${index} (STANDARD GAMEPAD)`,
    index,
    connected: true,
    mapping: 'standard',
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    timestamp: 0,
  }));
  let tick = 0;
  Object.defineProperty(navigator, 'getGamepads', {
    value: () => {
      tick += 1;
      const idle = (window as { padsAtRest?: boolean }).padsAtRest === true;
      for (const pad of pads) {
        if (idle) {
          pad.axes.fill(0);
          for (const button of pad.buttons) Object.assign(button, { pressed: false, value: 0 });
          continue;
        }
        const phase = Math.floor((tick + pad.index * 17) / 45) % 2;
        pad.axes[0] = phase ? 1 : -1;
        pad.axes[2] = Math.cos(tick / 20 + pad.index);
        pad.axes[3] = Math.sin(tick / 20 + pad.index);
        const trigger = pad.buttons[7]!;
        trigger.pressed = tick % 20 < 10;
        trigger.value = trigger.pressed ? 1 : 0;
        const jump = pad.buttons[0]!;
        jump.pressed = (tick + pad.index * 7) % 50 < 3;
        jump.value = jump.pressed ? 1 : 0;
      }
      return pads;
    },
  });
}
