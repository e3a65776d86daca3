// The windows the browser figures measure, from BELVANE_FIGURE_SIZES: comma-separated
// "WIDTHxHEIGHT", each optionally followed by "@RATIO" for a device pixel ratio other than 1
// ("1280x720,3840x2160,1440x900@2"). BELVANE_FIGURE_MAX_SCALE, when set, caps the arena's canvas
// pixels per unit for the run (0: the device's full resolution, as before the cap), so one build
// measures both.
import type { Page } from 'playwright-core';

export interface FigureWindow {
  width: number;
  height: number;
  deviceScaleFactor: number;
  /** How scene names are suffixed: "@1280x720", "@1440x900dpr2". */
  label: string;
}

export function figureWindows(text = process.env['BELVANE_FIGURE_SIZES'] ?? '1280x720'): FigureWindow[] {
  return text.split(',').map((entry) => {
    const match = /^\s*(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?\s*$/.exec(entry);
    if (!match) throw new Error(`BELVANE_FIGURE_SIZES: "${entry}" is not WIDTHxHEIGHT or WIDTHxHEIGHT@RATIO`);
    const [, width = '', height = '', ratio] = match;
    const deviceScaleFactor = ratio === undefined ? 1 : Number(ratio);
    const label = `@${width}x${height}${deviceScaleFactor === 1 ? '' : `dpr${ratio}`}`;
    return { width: Number(width), height: Number(height), deviceScaleFactor, label };
  });
}

/** The cap on the arena's scale this run asks for, or null for the game's own. */
export function figureMaxScale(): number | null {
  const text = process.env['BELVANE_FIGURE_MAX_SCALE'];
  return text === undefined || text === '' ? null : Number(text);
}

/** Applies the run's cap, if any, and returns the canvas's backing and CSS sizes. */
export async function applyMaxScale(
  page: Page,
): Promise<{ width: number; height: number; cssWidth: number; cssHeight: number }> {
  const cap = figureMaxScale();
  return page.evaluate((scale) => {
    if (scale !== null) window.belvane!.test.setMaxArenaScale(scale);
    return window.belvane!.test.canvasSize();
  }, cap);
}
