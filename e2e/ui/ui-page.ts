// Helpers of the screens' browser tests: a page opened with the screens' test hook, a recording
// fake shell, fed HUD states, and a simulated gamepad (simulated-pads.ts).
import type { Browser, BrowserContext, Page } from 'playwright-core';

import { defaultHud, type HudState } from '../../client/shell-api';
import type { FakeShellSetup, ShellCall, UiTestHook } from '../../client/ui/test-hook';
import { frames } from '../game/game-page';
import { origin } from '../harness';
import { holdPadButtons, installSimulatedPads, plugPad, setPadAxes } from '../simulated-pads';

export interface UiPage {
  page: Page;
  errors: string[];
  close(): Promise<void>;
  /** Replaces the shell with the recording fake. */
  fake(setup?: FakeShellSetup): Promise<void>;
  /** Shows the default HUD changed by `patch`. */
  feed(patch: Partial<HudState>): Promise<void>;
  calls(): Promise<ShellCall[]>;
  clearCalls(): Promise<void>;
  /** Plugs the simulated pad in (or out). */
  plugPad(connected: boolean): Promise<void>;
  /** Holds or releases pad buttons by index. */
  padButtons(held: Record<number, boolean>): Promise<void>;
  padAxes(axes: number[]): Promise<void>;
  /** Text of the focused row or button. */
  focusedText(): Promise<string>;
}

const hook = (page: Page) => page.evaluateHandle(() => window.belvaneUi as UiTestHook);

interface UiOptions {
  viewport?: { width: number; height: number };
  reducedMotion?: boolean;
  touch?: boolean;
  game?: boolean;
  /** Runs before the page is opened: routes to stand in for the host, waits for requests. */
  prepare?: (page: Page) => Promise<void>;
}

interface PooledPage {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

// Pages of the screens alone are used again by the next test of the file with the same options:
// a new context and page cost more than most of these tests. Each use loads the page anew (a
// fresh document, hook and fake); what the context keeps (storage, permissions) the fake shell
// never reads.
const idlePages = new Map<string, PooledPage[]>();

async function freshPage(browser: Browser, options: UiOptions): Promise<PooledPage> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 720 },
    reducedMotion: options.reducedMotion ? 'reduce' : 'no-preference',
    // A phone: touch input and a finger as the main pointer.
    ...(options.touch ? { hasTouch: true, isMobile: true, deviceScaleFactor: 2 } : {}),
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await installSimulatedPads(page);
  return { context, page, errors };
}

/**
 * A page with the screens' test hook. Without `game` the page is the screens alone and the test
 * stands the fake in for the shell (`fake`); with it, the real game loads and runs behind them.
 */
export async function openUi(browser: Browser, options: UiOptions = {}): Promise<UiPage> {
  // A prepared page keeps its routes: it is nobody else's.
  const key =
    options.game || options.prepare ? null : JSON.stringify([options.viewport, options.reducedMotion, options.touch]);
  const pooled = (key !== null && idlePages.get(key)?.pop()) || (await freshPage(browser, options));
  const { context, page, errors } = pooled;
  errors.length = 0;
  await options.prepare?.(page);
  await page.goto(`${origin}/?ui-test${options.game ? '' : '=screens'}`);
  try {
    await page.waitForSelector('#loading.done', { timeout: 30_000 });
  } catch (error) {
    const state = await page.evaluate(() => ({
      loading: document.getElementById('loading')?.outerHTML.slice(0, 200),
      core: document.body.dataset['core'],
      hook: window.belvaneUi !== undefined,
    }));
    throw new Error(`page not ready: ${JSON.stringify(state)} ${errors.join(' | ')}`, { cause: error });
  }
  await page.waitForFunction(() => window.belvaneUi !== undefined);
  const ui: UiPage = {
    page,
    errors,
    close: async () => {
      if (key === null) return context.close();
      // Nothing held or hovered carries over into the next test.
      await page.mouse.up();
      await page.mouse.move(0, 0);
      idlePages.set(key, [...(idlePages.get(key) ?? []), pooled]);
    },
    fake: async (setup = {}) => {
      await page.evaluate((s) => window.belvaneUi?.fake(s), setup);
    },
    feed: async (patch) => {
      await page.evaluate((state) => window.belvaneUi?.feed(state), { ...defaultHud(), ...patch });
    },
    calls: async () => (await hook(page)).evaluate((h) => h.calls()),
    clearCalls: async () => (await hook(page)).evaluate((h) => h.clearCalls()),
    plugPad: (connected) => plugPad(page, connected),
    padButtons: async (held) => {
      await holdPadButtons(page, held);
      // The screens poll the pad once per animation frame: the second frame from now has seen it.
      await frames(page, 2);
    },
    padAxes: (axes) => setPadAxes(page, axes),
    focusedText: async () => {
      // Inside the open dialog when there is one, else on the menu.
      const open = page.locator('[role="dialog"]:not(.leaving)');
      const scope = (await open.count()) > 0 ? open.last() : page.locator('.menu');
      const focused = scope.locator('.row.focused .row-label, .button.focused, .mutator.focused .mutator-name');
      return (await focused.first().textContent()) ?? '';
    },
  };
  return ui;
}

/** Resolves once every animation of the page that ends (an entrance, not a pulse) has ended;
 * fails after `timeoutMs` naming the ones still running. */
export async function animationsDone(page: Page, timeoutMs = 5_000): Promise<void> {
  const running = await page.evaluate(async (limit) => {
    const finite = document
      .getAnimations()
      .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity && a.playState !== 'finished');
    const ended = Promise.all(finite.map((a) => a.finished.catch(() => undefined)));
    const late = new Promise<void>((done) => setTimeout(done, limit));
    await Promise.race([ended, late]);
    return finite.filter((a) => a.playState === 'running').map((a) => (a as CSSAnimation).animationName ?? String(a.id));
  }, timeoutMs);
  if (running.length) throw new Error(`animations still running after ${timeoutMs} ms: ${running.join(', ')}`);
}

/** Presses and releases a pad button, with frames in between. */
export async function tapPad(ui: UiPage, button: number): Promise<void> {
  await ui.padButtons({ [button]: true });
  await ui.padButtons({ [button]: false });
}

export const PadA = 0;
export const PadB = 1;
export const PadLB = 4;
export const PadRB = 5;
export const PadStart = 9;
export const PadUp = 12;
export const PadDown = 13;
