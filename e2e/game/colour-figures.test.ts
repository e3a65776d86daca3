// Pictures of a four-archer duel in each palette, with and without shape marks, for a person to
// look at: each archer's sprite, aura, ring and mark, the HUD along the top and bottom. Written to
// build/figures/colours-<palette>[-<arena>].png. The pads weave and shoot for a moment, then rest.
import { mkdirSync } from 'node:fs';
import { test } from 'node:test';

import { hostAndBrowser, openGame } from '../harness';
import { busyPads, frames, play, waitForGame, waitForScreen } from './game-page';

const session = hostAndBrowser();

const palettes = ['default', 'redGreen', 'blueYellow'] as const;
// The arenas' backgrounds and floor themes differ; "duel" is the standard duel map.
const arenas = (process.env['BELVANE_FIGURE_ARENAS'] ?? 'duel').split(',');

test('a four-archer duel in each palette', async () => {
  mkdirSync('build/figures', { recursive: true });
  const { page, context } = await openGame(session.browser, { width: 1280, height: 720 });
  await page.addInitScript(() => ((window as { padsAtRest?: boolean }).padsAtRest = false));
  await page.addInitScript(busyPads);
  await page.reload();
  await waitForGame(page);
  await page.evaluate(() => window.belvane!.test.loaded());
  for (const palette of palettes) {
    for (const arena of arenas) {
      await page.evaluate((id) => {
        const shell = window.belvane!.test.shell();
        shell.toMenu();
        shell.setColourVision(id);
        (window as { padsAtRest?: boolean }).padsAtRest = false;
      }, palette);
      await waitForScreen(page, 'menu');
      await play(page, 'duel-local', arena);
      await frames(page, 50);
      await page.evaluate(() => ((window as { padsAtRest?: boolean }).padsAtRest = true));
      await frames(page, 30);
      const name = arena === 'duel' ? palette : `${palette}-${arena}`;
      await page.screenshot({ path: `build/figures/colours-${name}.png` });
    }
  }
  await context.close();
});
