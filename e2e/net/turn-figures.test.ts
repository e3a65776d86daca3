// Figures of online play through a real TURN server (coturn on the loopback, pages limited to
// relay candidates): the allocations a duel and a room of four make, the time from "Join match"
// until the host's "Start match" shows and until both lobbies name the relay, and the bytes per
// second a duel sends through the relay. Reported, never asserted against a time. Written to
// build/figures/turn.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { launchBrowser, startHost, type Host } from '../harness';
import { keepConnections, selectedPairs } from './kept-connections';
import { dump, host, hud, onScreen, openGamePage, setKeys, until, type GamePage } from './online-page';
import { startTurnServer, type TurnServer } from './turn-server';

const playSeconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 10);
const figures: Record<string, unknown> = {};
let browser: Browser;
let turn: TurnServer;
let server: Host;

before(async () => {
  browser = await launchBrowser();
  turn = await startTurnServer({ user: 'duel', password: 'figures' });
  server = await startHost(30_000, ['--ice', `turn:duel:figures@127.0.0.1:${turn.port}`]);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await turn?.stop();
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/turn.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

const relayed = async (g: GamePage): Promise<boolean> =>
  g.page.evaluate(() => (window as unknown as { belvane: { test: { hud(): { netTurn: string } } } }).belvane.test.hud().netTurn !== '');

/** Bytes sent and received over the selected pairs of a page's connected peer connections. */
async function pairBytes(page: Page): Promise<{ sent: number; received: number }> {
  const pairs = await selectedPairs(page);
  return {
    sent: pairs.reduce((sum, pair) => sum + pair.bytesSent, 0),
    received: pairs.reduce((sum, pair) => sum + pair.bytesReceived, 0),
  };
}

test('a duel through the relay: allocations, join to "Start match", bytes per second', async () => {
  const allocationsBefore = turn.allocations().length;
  const hostPage = await openGamePage(browser, '/?ice-test=relay', false, keepConnections);
  const code = await host(hostPage);
  const guest = await openGamePage(browser, '/?ice-test=relay', false, keepConnections);
  const pages = [hostPage, guest];
  await guest.page.locator('[data-id="join"]').click();
  await guest.page.locator('[aria-label="Join code"]').fill(code);
  const joinedAt = Date.now();
  await guest.page.getByRole('button', { name: 'Join match' }).click();
  await hostPage.page.getByRole('button', { name: 'Start match' }).waitFor({ timeout: 20_000 });
  const startShownMs = Date.now() - joinedAt;
  await until(pages, relayed, 20_000, 'the relay named');
  const relayNamedMs = Date.now() - joinedAt;
  figures['duelAllocations'] = turn.allocations().length - allocationsBefore;
  figures['joinToStartMatchMs'] = startShownMs;
  figures['joinToRelayNamedMs'] = relayNamedMs;

  await hostPage.page.getByRole('button', { name: 'Start match' }).click();
  await until(pages, onScreen('playing'), 20_000, 'the match');
  const before = await Promise.all(pages.map((p) => pairBytes(p.page)));
  const startedAt = Date.now();
  // Both archers run back and forth and shoot, as players do.
  for (let t = 0; Date.now() - startedAt < playSeconds * 1000; t++) {
    await setKeys(hostPage, t % 2 ? ['KeyD', 'KeyJ'] : ['KeyA', 'KeyW']);
    await setKeys(guest, t % 2 ? ['KeyA', 'KeyJ'] : ['KeyD', 'KeyW']);
    await new Promise((done) => setTimeout(done, 500));
  }
  const seconds = (Date.now() - startedAt) / 1000;
  const afterPlay = await Promise.all(pages.map((p) => pairBytes(p.page)));
  const [hostBytes, guestBytes] = afterPlay.map((a, i) => ({
    sent: a.sent - (before[i]?.sent ?? 0),
    received: a.received - (before[i]?.received ?? 0),
  }));
  figures['duelSeconds'] = Math.round(seconds * 10) / 10;
  figures['relayBytesPerSecond'] = {
    hostToRelay: Math.round((hostBytes?.sent ?? 0) / seconds),
    relayToHost: Math.round((hostBytes?.received ?? 0) / seconds),
    guestToRelay: Math.round((guestBytes?.sent ?? 0) / seconds),
    relayToGuest: Math.round((guestBytes?.received ?? 0) / seconds),
  };
  assert.equal((await dump(hostPage)).screen, 'playing');
  const peerBytesBefore = turn.peerBytes();
  for (const p of pages) await p.page.context().close();
  const deadline = Date.now() + 10_000;
  while (turn.peerBytes().received === peerBytesBefore.received && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 100));
  }
  // coturn's own count for the whole visit (lobby and match), from the closed allocations.
  figures['coturnPeerBytesWholeVisit'] = {
    received: turn.peerBytes().received - peerBytesBefore.received,
    sent: turn.peerBytes().sent - peerBytesBefore.sent,
  };
});

test('a room of four through the relay: allocations', async () => {
  const allocationsBefore = turn.allocations().length;
  const hostPage = await openGamePage(browser, '/?ice-test=relay');
  const code = await host(hostPage);
  const pages = [hostPage];
  for (let i = 0; i < 3; i++) pages.push(await openGamePage(browser, `/?join=${code}&ice-test=relay`));
  // Every page links to the three others (a full mesh of six links), each through the relay.
  await until(
    pages,
    async (p) => (await dump(p)).peers.filter((peer) => peer.state === 'connected').length === 3,
    40_000,
    'a full mesh',
  );
  await until(pages, relayed, 20_000, 'the relay named');
  figures['roomOfFourLinks'] = 6;
  figures['roomOfFourAllocations'] = turn.allocations().length - allocationsBefore;
  assert.ok((await hud(hostPage)).netCode);
  for (const p of pages) await p.page.context().close();
});
