// A browser without WebRTC (switched off for privacy, or an engine that lacks it) joins a room
// by link and plays through the hub's relay: the real host page in Chromium, a guest page whose
// `RTCPeerConnection` an init script has deleted before any of the page's code runs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { Browser } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import {
  dump,
  fightUntilKills,
  host,
  hud,
  onScreen,
  openGamePage,
  setKeys,
  until,
  type GamePage,
} from './online-page';

const session = hostAndBrowser();

/** A game page whose browser has no peer connections at all, opened at `path`. */
async function openWithoutWebRtc(browser: Browser, path: string): Promise<GamePage & { warnings: string[] }> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  const page = await context.newPage();
  const problems: string[] = [];
  const warnings: string[] = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
    if (message.type() === 'warning') warnings.push(message.text());
  });
  await page.addInitScript(() => {
    const scope = window as unknown as Record<string, unknown>;
    delete scope['RTCPeerConnection'];
    delete scope['webkitRTCPeerConnection'];
  });
  await page.goto(`${origin}${path}`);
  await page.waitForFunction(() => (window as unknown as { belvane?: unknown }).belvane !== undefined, undefined, {
    timeout: 30_000,
  });
  return { page, problems, warnings };
}

test('a guest without WebRTC joins by link, is seated, hears the match and plays it through the host', async () => {
  const hostPage = await openGamePage(session.browser, '/?ice=none');
  const code = await host(hostPage);
  const guest = await openWithoutWebRtc(session.browser, `/?join=${code}&ice=none`);
  const rtc = await guest.page.evaluate(() => typeof (window as { RTCPeerConnection?: unknown }).RTCPeerConnection);
  assert.equal(rtc, 'undefined');
  const pages = [hostPage, guest];

  // The guest's lobby tells how it is connected; the host sees it seated and may start.
  await guest.page.getByText("Through the host's relay").waitFor({ timeout: 20_000 });
  await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
  const seats = (await hud(hostPage)).lobbySeats.filter((seat) => seat.filled);
  assert.equal(seats.length, 2, 'host and guest seated');
  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match on both pages');
  for (const p of pages) assert.equal((await hud(p)).netDirect, false);

  // The guest's keys, held over many frames, move its archer in the host's world.
  const before = (await dump(hostPage)).players.find((p) => p.slot === 1);
  assert.ok(before, 'the guest has an archer on the host');
  const direction = before.x < 480 ? 'KeyD' : 'KeyA';
  await setKeys(guest, [direction]);
  await until(
    [hostPage],
    async (p) => {
      const now = (await dump(p)).players.find((a) => a.slot === 1);
      return now !== undefined && Math.abs(now.x - before.x) > 40;
    },
    10_000,
    "the guest's archer to walk on the host",
  );
  await setKeys(guest, []);
  await fightUntilKills(pages, 1);

  // A page without WebRTC says so once, as a warning, and never fails.
  const told = guest.warnings.filter((text) => text.startsWith('[p2p] no peer connection'));
  assert.equal(told.length, 1, guest.warnings.join('\n'));
  for (const p of pages) {
    assert.deepEqual(p.problems, []);
    await p.page.context().close();
  }
});
