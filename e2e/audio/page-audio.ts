// Puts the audio lab into pages of the real game: injected after load for the synthesiser tests,
// or from the page's first script on, so that the sounds the game itself makes are recorded and
// can be named (`heardEffects`) by the match-level checks.
import { resolve } from 'node:path';

import * as esbuild from 'esbuild';
import type { Page } from 'playwright-core';

import { effectsOf } from './voices';

let bundled: Promise<string> | null = null;

/** The lab and the synthesiser it drives, bundled for the page (once per test process). */
export function labSource(): Promise<string> {
  bundled ??= esbuild
    .build({
      entryPoints: [resolve('e2e/audio/lab.ts')],
      bundle: true,
      format: 'iife',
      target: 'es2022',
      write: false,
      logLevel: 'warning',
    })
    .then((built) => built.outputFiles[0]?.text ?? '');
  return bundled;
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
