// Puts the audio lab into pages of the real game: injected after load for the synthesiser tests,
// or from the page's first script on, so that the sounds the game itself makes are recorded and
// can be named (`heardEffects`) by the match-level checks.
import type { Page } from 'playwright-core';

import { pageBundle } from '../page-bundle';
import { effectsOf } from './voices';

/** The lab and the synthesiser it drives, bundled for the page (once per test process). */
export function labSource(): Promise<string> {
  return pageBundle('e2e/audio/lab.ts');
}

/** Injects the lab into a loaded page and starts recording. */
export async function injectLab(page: Page): Promise<void> {
  await page.addScriptTag({ content: await labSource() });
  await page.evaluate(() => window.audioLab.install());
}

/** Records every audio node the page makes from its first script on; call before navigating. */
export async function recordPageAudio(page: Page): Promise<void> {
  await page.addInitScript({ content: `${await labSource()}\nwindow.audioLab.install();` });
}

/** The effects heard so far, in order, named from the voices made (see effectsOf). */
export async function heardEffects(page: Page): Promise<string[]> {
  return effectsOf(await page.evaluate(() => window.audioLab.snapshot()));
}
