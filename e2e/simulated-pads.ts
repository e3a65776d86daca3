// Simulated standard gamepads behind navigator.getGamepads for the pages of the browser tests:
// `window.testPad` is the first pad's state, `window.testPads` the list the page sees (empty
// while unplugged). Both the screens' menu polling and the game's device capture read it.
import type { Page } from 'playwright-core';

export interface TestPad {
  connected: boolean;
  mapping: string;
  axes: number[];
  buttons: Array<{ pressed: boolean; value: number }>;
}

declare global {
  interface Window {
    testPads: Gamepad[];
    testPad: TestPad;
  }
}

/** Installs the pads before the page's scripts run (call before navigating); `plugged` of
 * them are in the list from the start, all idle. */
export async function installSimulatedPads(page: Page, plugged = 0): Promise<void> {
  await page.addInitScript((count) => {
    const idle = (): TestPad => ({
      connected: true,
      mapping: 'standard',
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    });
    window.testPad = idle();
    const pads = [window.testPad, idle(), idle(), idle()];
    window.testPads = pads.slice(0, count) as unknown as Gamepad[];
    Object.defineProperty(navigator, 'getGamepads', { value: () => window.testPads, configurable: true });
  }, plugged);
}

/** Plugs the first pad in (or takes every pad out). */
export async function plugPad(page: Page, connected: boolean): Promise<void> {
  await page.evaluate((on) => {
    window.testPads = on ? [window.testPad as unknown as Gamepad] : [];
  }, connected);
}

/** Holds or releases buttons of the first pad by index (a held trigger reads 1). */
export async function holdPadButtons(page: Page, held: Record<number, boolean>): Promise<void> {
  await page.evaluate((h) => {
    for (const [i, on] of Object.entries(h)) {
      const button = window.testPad.buttons[Number(i)];
      if (button) {
        button.pressed = on;
        button.value = on ? 1 : 0;
      }
    }
  }, held);
}

export async function setPadAxes(page: Page, axes: number[]): Promise<void> {
  await page.evaluate((a) => void (window.testPad.axes = a), axes);
}
