// Helpers of the screens' browser tests: a page opened with the screens' test hook, a recording
// fake shell, fed HUD states, and a simulated gamepad behind navigator.getGamepads.
import type { Browser, Page } from 'playwright-core';

import { defaultHud, type HudState } from '../../client/shell-api';
import type { FakeShellSetup, ShellCall, UiTestHook } from '../../client/ui/test-hook';
import { origin } from '../harness';

declare global {
  interface Window {
    testPads: Gamepad[];
    testPad: {
      connected: boolean;
      mapping: string;
      axes: number[];
      buttons: Array<{ pressed: boolean; value: number }>;
    };
  }
}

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

export async function openUi(
  browser: Browser,
  options: {
    viewport?: { width: number; height: number };
    reducedMotion?: boolean;
    touch?: boolean;
    /** Runs before the page is opened: routes to stand in for the host, waits for requests. */
    prepare?: (page: Page) => Promise<void>;
  } = {},
): Promise<UiPage> {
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
  await page.addInitScript(() => {
    window.testPad = {
      connected: true,
      mapping: 'standard',
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    };
    window.testPads = [];
    Object.defineProperty(navigator, 'getGamepads', { value: () => window.testPads, configurable: true });
  });
  await options.prepare?.(page);
  await page.goto(`${origin}/?ui-test`);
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
    close: () => context.close(),
    fake: async (setup = {}) => {
      await page.evaluate((s) => window.belvaneUi?.fake(s), setup);
    },
    feed: async (patch) => {
      await page.evaluate((state) => window.belvaneUi?.feed(state), { ...defaultHud(), ...patch });
    },
    calls: async () => (await hook(page)).evaluate((h) => h.calls()),
    clearCalls: async () => (await hook(page)).evaluate((h) => h.clearCalls()),
    plugPad: async (connected) => {
      await page.evaluate((on) => {
        window.testPads = on ? [window.testPad as unknown as Gamepad] : [];
      }, connected);
    },
    padButtons: async (held) => {
      await page.evaluate((h) => {
        for (const [i, on] of Object.entries(h)) {
          const button = window.testPad.buttons[Number(i)];
          if (button) {
            button.pressed = on;
            button.value = on ? 1 : 0;
          }
        }
      }, held);
      // Let a few animation frames poll the pad.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.waitForTimeout(60);
    },
    padAxes: async (axes) => {
      await page.evaluate((a) => void (window.testPad.axes = a), axes);
    },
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
export const PadDown = 13;
