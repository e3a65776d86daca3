// Online play through a real TURN server: Debian's coturn on the loopback, its account (a
// password with a comma, escaped in the host's setting) handed to the pages by a host started
// with "--ice", and two pages whose connections may use relay candidates only ("?ice-test=relay"),
// as if nothing but a relay got through their NATs. The pages play a duel through the relay,
// the lobby and the match HUD name it, and each page makes one allocation for its one link.
// A host given the servers' shared secret instead hands out credentials the same coturn takes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import type { Browser } from 'playwright-core';

import { launchBrowser, logOnceItHas, startHost, type Host } from '../harness';
import { keepConnections, selectedPairs } from './kept-connections';
import { dump, fightUntilKills, host, hud, onScreen, openGamePage, until, type GamePage } from './online-page';
import { startTurnServer } from './turn-server';

const password = 'duel,pass';
let browser: Browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

interface TurnHud {
  netDirect: boolean;
  netTurn: string;
  netLinks: { slot: number; turn: string; relay: boolean }[];
}
const turnHud = (g: GamePage): Promise<TurnHud> =>
  g.page.evaluate(() => (window as unknown as { belvane: { test: { hud(): TurnHud } } }).belvane.test.hud());

test('two pages limited to relay candidates play a duel through the TURN server, and the lobby names it', async () => {
  const turn = await startTurnServer({ user: 'duel', password });
  let server: Host | null = null;
  const pages: GamePage[] = [];
  try {
    server = await startHost(30_000, ['--ice', `turn:duel:${password.replace(',', '%2C')}@127.0.0.1:${turn.port}`]);
    const hostPage = await openGamePage(browser, '/?ice-test=relay', false, keepConnections);
    pages.push(hostPage);
    const code = await host(hostPage);
    const guest = await openGamePage(browser, `/?join=${code}&ice-test=relay`, false, keepConnections);
    pages.push(guest);

    // Both ends of the one link go through the relay on 127.0.0.1, and the lobby says so.
    await until(pages, async (p) => (await turnHud(p)).netTurn === '127.0.0.1', 20_000, 'a link through the relay');
    for (const p of pages) {
      await p.page.locator('.lobby-line', { hasText: 'Through TURN relay 127.0.0.1' }).waitFor({ timeout: 5000 });
      assert.deepEqual(
        (await turnHud(p)).netLinks.map((link) => [link.turn, link.relay]),
        [['127.0.0.1', false]],
      );
    }
    // As the browsers themselves report it: both ends of the selected pair are relay candidates.
    for (const p of pages) {
      assert.deepEqual(
        (await selectedPairs(p.page)).map((pair) => [pair.local, pair.remote]),
        [['relay', 'relay']],
      );
    }

    await until([hostPage], async (p) => (await hud(p)).canStart, 20_000, 'the host can start');
    await hostPage.page.getByRole('button', { name: 'Start match' }).click();
    await until(pages, onScreen('playing'), 20_000, 'the match');
    await fightUntilKills(pages, 1);
    // During play the HUD names the relay too.
    for (const p of pages) {
      assert.equal(await p.page.locator('.hud-path').textContent(), 'Through TURN relay 127.0.0.1');
      assert.equal((await dump(p)).screen, 'playing');
    }

    // One allocation per page for its one link, under the account the host handed out.
    assert.deepEqual(turn.allocations(), ['duel', 'duel'], turn.log());
    for (const p of pages) {
      assert.deepEqual(p.problems, []);
      await p.page.context().close();
    }
    pages.length = 0;
    // Closed connections release their allocations, with what they relayed.
    const deadline = Date.now() + 10_000;
    while (turn.peerBytes().received === 0 && Date.now() < deadline) await new Promise((done) => setTimeout(done, 100));
    assert.ok(turn.peerBytes().received > 0 && turn.peerBytes().sent > 0, 'the match went through the relay');
  } finally {
    for (const p of pages) await p.page.context().close();
    await server?.stop();
    await turn.stop();
  }
});

test('a host given the shared secret hands out time-limited credentials that the TURN server takes', async () => {
  const secret = 'Sh4red,secret';
  const turn = await startTurnServer({ secret });
  const server = await startHost(30_000, ['--ice', `turn:127.0.0.1:${turn.port}`, '--turn-secret', secret]);
  try {
    const line = /ICE servers for the pages: turn:127\.0\.0\.1:\d+ \(with time-limited credentials\)/;
    assert.match(await logOnceItHas(server, line), line);
    assert.ok(!server.log().includes(secret), 'the log holds no secret');
    const body = (await (await fetch(`http://127.0.0.1:${server.port}/api/ice`)).json()) as {
      iceServers: { urls: string; username: string; credential: string }[];
    };
    const [account] = body.iceServers;
    assert.ok(account);
    const [expiry, user] = account.username.split(':');
    assert.equal(user, 'belvane');
    const left = Number(expiry) - Date.now() / 1000;
    assert.ok(left > 23.9 * 3600 && left <= 24 * 3600 + 5, `expires in ${left} s`);
    // coturn's own client allocates with them; with a wrong password it may not.
    const allocate = (credential: string) =>
      promisify(execFile)('turnutils_uclient', ['-p', String(turn.port), '-u', account.username, '-w', credential, '-y', '-n', '1', '-m', '1', '127.0.0.1'], {
        timeout: 15_000,
      }).catch((error: { stdout?: string }) => ({ stdout: error.stdout ?? '' }));
    await allocate(account.credential);
    assert.equal(turn.allocations().length > 0, true, turn.log());
    const before = turn.allocations().length;
    await allocate('x' + account.credential);
    assert.equal(turn.allocations().length, before, 'a wrong password allocates nothing');
  } finally {
    await server.stop();
    await turn.stop();
  }
});
