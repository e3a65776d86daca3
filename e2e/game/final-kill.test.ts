// The deciding kill of a duel plays again under a "Final kill" banner in the killer's colour
// before the results show, locally and on an online guest from its own recording; a confirm key
// skips straight to them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Page } from 'playwright-core';

import { hostAndBrowser, openGame } from '../harness';
import { dump as netDump, type GamePage, host, hud, onScreen, openGamePage, until } from '../net/online-page';
import { dump, play, settle, waitForGame } from './game-page';

const session = hostAndBrowser();

/** Kills the other archer until the duel to five is decided, waiting out each respawn. */
async function decide(page: Page): Promise<void> {
  await page.evaluate(() => window.belvane!.test.shell().setKillGoal(5));
  await play(page, 'duel-local');
  await settle(page);
  for (let kill = 0; kill < 5; kill += 1) {
    await page.waitForFunction(() => {
      const d = window.belvane!.dump();
      return d.players[1] !== undefined && !d.players[1].dead;
    });
    await page.evaluate(() => window.belvane!.frag());
  }
}

// The open results dialog (a closing one lingers a moment: the automation's kill lands between
// two frames, and the results show for that one before the replay takes over).
const results = (page: Page) => page.locator('[role="dialog"][aria-label="Results"]:not(.leaving)');

test('a duel decided by a kill shows it again under the banner, then the results; Enter skips', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);

  await decide(page);
  const banner = page.locator('.final-kill');
  await banner.waitFor({ state: 'visible' });
  assert.equal(await banner.textContent(), 'Final kill');
  assert.equal(await banner.getAttribute('data-slot'), '0');
  assert.equal((await dump(page)).screen, 'results');
  assert.equal(await results(page).count(), 0, 'the results wait');
  // Left alone, about 7.5 s later the results come.
  await results(page).waitFor({ state: 'visible', timeout: 15_000 });
  assert.equal(await banner.count(), 0);

  // A rematch decided the same way, skipped with a key.
  await page.evaluate(() => window.belvane!.test.shell().retry());
  await decide(page);
  await banner.waitFor({ state: 'visible' });
  const skippedAt = Date.now();
  await page.keyboard.press('Enter');
  await results(page).waitFor({ state: 'visible', timeout: 2_000 });
  assert.ok(Date.now() - skippedAt < 2_000);
  assert.equal(await banner.count(), 0);
  assert.equal((await dump(page)).screen, 'results', 'the key skipped and did not start a rematch');

  assert.deepEqual(errors, []);
  await context.close();
});

test('"Final-kill replay" switched off in the options is kept after a reload and shows the results at once', async () => {
  const { page, context, errors } = await openGame(session.browser);
  await waitForGame(page);
  await page.evaluate(() => window.belvane!.test.shell().setScreen('options'));
  const toggle = page.locator('[data-setting="killReplay"]');
  assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
  await toggle.click();
  assert.equal(await toggle.getAttribute('aria-pressed'), 'false');
  await page.reload();
  await waitForGame(page);
  const settings = await page.evaluate(() => window.belvane!.test.shell().info().settings);
  assert.equal(settings.killReplay, false);
  assert.equal(settings.rumble, true);

  await decide(page);
  await results(page).waitFor({ state: 'visible', timeout: 3_000 });
  assert.equal(await page.locator('.final-kill').count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('an online guest sees the deciding kill again from its own recording, and a key skips it', async () => {
  const hostPage = await openGamePage(session.browser, '/?ice=none');
  const code = await host(hostPage, 5);
  const guest = await openGamePage(session.browser, `/?join=${code}&ice=none`);
  const pages = [hostPage, guest];
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');
  // The host's archer kills the guest's five times, each once the guest's archer is back.
  for (let kill = 0; kill < 5; kill += 1) {
    await until([hostPage], async (p) => (await netDump(p)).players[1]?.dead === false, 10_000, 'the guest back');
    await hostPage.page.evaluate(() => window.belvane!.frag());
  }
  const banner = (g: GamePage) => g.page.locator('.final-kill');
  await banner(guest).waitFor({ state: 'visible', timeout: 10_000 });
  assert.equal(await banner(guest).getAttribute('data-slot'), '0', "the host's colour");
  assert.equal((await hud(guest)).resultKey, 'p0');
  assert.equal(await results(guest.page).count(), 0, 'the results wait on the guest');
  await banner(hostPage).waitFor({ state: 'visible' }); // the host shows its own

  // A key on the guest skips to the guest's results, and asks for no rematch.
  await guest.page.keyboard.press('Enter');
  await results(guest.page).waitFor({ state: 'visible', timeout: 2_000 });
  assert.equal(await banner(guest).count(), 0);
  assert.equal((await netDump(guest)).screen, 'results');
  assert.equal((await netDump(hostPage)).screen, 'results');
  for (const p of pages) {
    assert.deepEqual(p.problems, []);
    await p.page.context().close();
  }
});
