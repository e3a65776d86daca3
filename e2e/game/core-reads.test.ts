// What the page reads back from the core each frame, in the real page: the string table, the
// info record and the HUD are handed on again only when they changed. A frame with nothing new
// costs the screens nothing; a change still reaches them at once.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { hostAndBrowser, openGame } from '../harness';
import { frames, waitForGame, waitForScreen } from './game-page';

const session = hostAndBrowser();

interface Reads {
  core: { displayStringsVersion(): number; infoVersion(): number };
  onHud(state: unknown): void;
  info(): { settings: { shake: boolean } };
  setSetting(key: string, on: boolean): void;
  setScreen(screen: string): void;
}

test('an idle menu hands the screens no HUD; a change is read and handed on once', async () => {
  const { page, context, errors } = await openGame(session.browser);
  try {
    await waitForGame(page);
    await waitForScreen(page, 'menu');
    // Count what reaches the screens from here on.
    await page.evaluate(() => {
      const shell = window.belvane!.test.shell() as unknown as Reads & { pushes: string[] };
      shell.pushes = [];
      const handOn = shell.onHud.bind(shell);
      shell.onHud = (state) => {
        shell.pushes.push((state as { screen: string }).screen);
        handOn(state);
      };
    });
    const read = () =>
      page.evaluate(() => {
        const shell = window.belvane!.test.shell() as unknown as Reads & { pushes: string[] };
        return { pushes: [...shell.pushes], info: shell.core.infoVersion(), shake: shell.info().settings.shake };
      });
    await frames(page, 40); // several HUD periods
    const idle = await read();
    assert.deepEqual(idle.pushes, [], 'nothing new on the idle menu');
    assert.equal((await read()).info, idle.info, 'the info version stands while nothing changes');

    await page.evaluate((on) => window.belvane!.test.shell().setSetting('shake', on), !idle.shake);
    const changed = await read();
    assert.equal(changed.shake, !idle.shake, 'the changed setting is read');
    assert.notEqual(changed.info, idle.info);

    await page.evaluate(() => window.belvane!.test.shell().setScreen('options'));
    await frames(page, 20);
    assert.deepEqual((await read()).pushes, ['options'], 'the new screen, handed on once');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the string table version moves only with the table', async () => {
  const { page, context } = await openGame(session.browser);
  try {
    await waitForGame(page);
    await waitForScreen(page, 'menu');
    const read = () =>
      page.evaluate(() => {
        const core = (window.belvane!.test.shell() as unknown as { core: Reads['core'] & { displayStrings(): string } })
          .core;
        return { version: core.displayStringsVersion(), table: core.displayStrings() };
      });
    await frames(page, 10);
    const menu = await read();
    await page.evaluate(() => window.belvane!.test.play('duel-local'));
    await waitForScreen(page, 'playing');
    await frames(page, 10);
    const playing = await read();
    assert.notEqual(playing.table, menu.table, 'a match draws strings of its own');
    assert.notEqual(playing.version, menu.version);
    await frames(page, 10);
    assert.deepEqual(await read(), playing, 'drawn with the same strings, the version stands');
  } finally {
    await context.close();
  }
});
