// Helpers of the designer's browser tests: the real page with its real shell, the designer's
// state read through the automation object, and pointer gestures given in arena units.
import type { Page } from 'playwright-core';

import type { DesignerState } from '../../client/shell-api';
import { frames, waitForScreen } from '../game/game-page';

export { frames, waitForScreen };

/** Waits until the shell runs and the loading screen has left. */
export async function waitForGame(page: Page): Promise<void> {
  await page.waitForFunction(() => window.belvane !== undefined, undefined, { timeout: 30_000 });
  await page.waitForSelector('#loading.done');
}

export function designerState(page: Page): Promise<DesignerState> {
  return page.evaluate(() => window.belvane!.test.shell().designer.state());
}

export function screen(page: Page): Promise<string> {
  return page.evaluate(() => window.belvane!.dump().screen);
}

/** Opens the designer from the main menu, as a player does. */
export async function openDesigner(page: Page): Promise<void> {
  await page.locator('.menu-item', { hasText: 'Level designer' }).click();
  await page.waitForSelector('.designer');
  await waitForArenaInStage(page);
}

/** Waits until the editor draws the arena fitted into the stage the panel leaves free. */
export async function waitForArenaInStage(page: Page): Promise<void> {
  await page.waitForFunction(
    () => {
      const stage = document.querySelector('.designer-stage')?.getBoundingClientRect();
      const canvas = document.getElementById('game')?.getBoundingClientRect();
      const arena = window.belvane?.test.shell().designer.arenaRect();
      if (!stage || !canvas || !arena || stage.width <= 0) return false;
      const x = canvas.left + arena.x;
      const y = canvas.top + arena.y;
      const inside =
        x >= stage.left - 1 && y >= stage.top - 1 && x + arena.w <= stage.right + 1 && y + arena.h <= stage.bottom + 1;
      const fitted = Math.abs(arena.w - stage.width) < 1.5 || Math.abs(arena.h - stage.height) < 1.5;
      return inside && fitted;
    },
    undefined,
    { timeout: 10_000 },
  ).catch(() => {
    throw new Error('the designer never drew the arena fitted into the stage its panel leaves free');
  });
}

/** Where the arena lies on the page, as the editor last drew it (CSS pixels). */
export async function arenaRect(page: Page): Promise<{ x: number; y: number; w: number; h: number }> {
  return page.evaluate(() => {
    const canvas = (document.getElementById('game') as HTMLCanvasElement).getBoundingClientRect();
    const arena = window.belvane!.test.shell().designer.arenaRect();
    return { x: canvas.left + arena.x, y: canvas.top + arena.y, w: arena.w, h: arena.h };
  });
}

/** Page position of an arena point, in the part of the screen the designer draws the arena. */
export async function pagePoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const arena = await arenaRect(page);
  return { x: arena.x + (x * arena.w) / 960, y: arena.y + (y * arena.h) / 540 };
}

/** A mouse drag between two arena points, in a few moves. Points on the 8-unit grid stay on it
 * through the rounding of page pixels. */
export async function drag(page: Page, from: [number, number], to: [number, number]): Promise<void> {
  const a = await pagePoint(page, ...from);
  const b = await pagePoint(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  // The loop samples the pointer once per frame: let it see the press where it happened.
  await frames(page, 2);
  await page.mouse.move(b.x, b.y, { steps: 4 });
  // Let the loop tick the press and the drag before the release.
  await frames(page, 2);
  await page.mouse.up();
  await frames(page, 2);
}

export async function click(page: Page, at: [number, number]): Promise<void> {
  await drag(page, at, at);
}

/** A busy arena: many pieces of every material, pits, four spawns and three waves. */
export function busyArenaText(): string {
  const platforms = [];
  for (let i = 0; i < 12; i++) {
    for (let row = 0; row < 5; row++) {
      const kind = ['brick', 'wood', 'ice'][(i + row) % 3] as string;
      platforms.push({
        x: 40 + i * 74,
        y: 90 + row * 84,
        w: 48 + ((i * 7 + row * 3) % 5) * 8,
        h: kind === 'brick' ? 24 : 16,
        oneWay: kind !== 'brick',
        theme: 2,
        kind,
        trap: (i + row) % 7 === 0 ? 'crack' : (i + row) % 11 === 0 ? 'nova' : null,
      });
    }
  }
  platforms.push({ x: 0, y: 522, w: 400, h: 18, oneWay: false, theme: 2, kind: 'brick', trap: null });
  platforms.push({ x: 560, y: 522, w: 400, h: 18, oneWay: false, theme: 2, kind: 'brick', trap: null });
  const kinds = ['slime', 'bat', 'skeleton', 'imp', 'golem', 'rival'];
  const waves = [0, 1, 2].map((w) =>
    Array.from({ length: 8 }, (_, i) => ({ kind: kinds[(i + w) % 6], x: 60 + i * 110 + w * 12, y: 48 + w * 150 })),
  );
  return JSON.stringify(
    {
      name: 'Busy Bastion',
      bg: 'storm',
      theme: 2,
      wrapY: true,
      p1: { x: 80, y: 460 },
      p2: { x: 858, y: 460 },
      p3: { x: 240, y: 300 },
      p4: { x: 698, y: 300 },
      pits: [
        { x: 400, y: 522, w: 160, h: 18 },
        { x: 200, y: 0, w: 96, h: 16 },
        { x: 664, y: 0, w: 96, h: 16 },
      ],
      platforms,
      waves,
    },
    null,
    2,
  );
}

/**
 * A press and release of the left button that the page receives inside one animation frame, as
 * a trackpad's tap gives it: both are sent at once, and the pair is sent again (up to a few
 * times) until the page saw them between the same two frames.
 */
export async function tapInOneFrame(page: Page, at: [number, number]): Promise<void> {
  await gestureInOneFrame(page, at, at, async () => undefined);
}

/**
 * A whole drag, press, moves and release, that the page receives between two animation frames,
 * as a quick hand gives it at a low frame rate. Sent at once; sent again while the page saw it
 * across frames, after `undo` has taken back what that try did.
 */
export async function gestureInOneFrame(
  page: Page,
  from: [number, number],
  to: [number, number],
  undo: () => Promise<void>,
): Promise<void> {
  const p = await pagePoint(page, ...from);
  const q = await pagePoint(page, ...to);
  await page.mouse.move(p.x, p.y);
  await frames(page, 2);
  await page.evaluate(() => {
    const w = window as unknown as { frameSeen?: { frame: number; down: number; up: number } };
    if (w.frameSeen) return;
    const seen = { frame: 0, down: -1, up: -2 };
    w.frameSeen = seen;
    const count = (): void => {
      seen.frame += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
    window.addEventListener('pointerdown', () => void (seen.down = seen.frame), true);
    window.addEventListener('pointerup', () => void (seen.up = seen.frame), true);
  });
  const cdp = await page.context().newCDPSession(page);
  try {
    for (let attempt = 0; attempt < 8; attempt++) {
      const button = { button: 'left' as const, clickCount: 1 };
      const steps = [1, 2, 3].map((i) => ({ x: p.x + ((q.x - p.x) * i) / 3, y: p.y + ((q.y - p.y) * i) / 3 }));
      await Promise.all([
        cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', x: p.x, y: p.y, ...button }),
        ...steps.map((s) => cdp.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: s.x, y: s.y, button: 'left', buttons: 1 })),
        cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x: q.x, y: q.y, ...button }),
      ]);
      const same = await page.evaluate(() => {
        const seen = (window as unknown as { frameSeen: { down: number; up: number } }).frameSeen;
        return seen.down === seen.up;
      });
      await frames(page, 2);
      if (same) return;
      await undo();
    }
    throw new Error('no press and release fell inside one frame in 8 tries');
  } finally {
    await cdp.detach();
  }
}

/**
 * Keeps every text the notice under the arena shows, from the page's first script on: a notice
 * lasts a couple of seconds, and a page that opens straight into one (a share link) may show it
 * and take it down again before a slow machine has the page ready for the test to look.
 */
export async function recordNotices(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { noticesSeen: string[] }).noticesSeen = seen;
    new MutationObserver(() => {
      for (const notice of document.querySelectorAll('.designer-notice')) {
        const text = notice.textContent ?? '';
        if (text && seen.at(-1) !== text) seen.push(text);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
}

/** Waits for the notice under the arena to read `text` (or to have read it, on a page whose
 * notices are recorded). */
export async function waitForNotice(page: Page, text: string): Promise<void> {
  await page
    .waitForFunction(
      (t) =>
        [...document.querySelectorAll('.designer-notice')].some((e) => e.textContent?.includes(t)) ||
        ((window as unknown as { noticesSeen?: string[] }).noticesSeen ?? []).some((n) => n.includes(t)),
      text,
      { timeout: 10_000 },
    )
    .catch(async () => {
      const shown = await page.locator('.designer-notice').allTextContents();
      throw new Error(`the notice "${text}" did not show (shown: ${JSON.stringify(shown)})`);
    });
}
