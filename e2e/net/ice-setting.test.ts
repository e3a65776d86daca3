// The host's ICE setting reaching real game pages in headless Chromium: a host started with
// "--ice" hands its STUN and TURN servers to the page, whose peer connections use them in place of
// the built-in list (the stand-in servers see the browser ask, and the TURN password proved),
// while the password shows nowhere: not in the host's log, not on the page, not on its console.
// "?ice=none" still wins, and a host without the setting leaves the page its built-in list.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { defaultIceServers } from '../../client/net/ice-servers';
import { launchBrowser, startHost } from '../harness';
import { startIceStandIn } from './ice-stand-in';

const password = 'Wh1:sp@er';
let browser: Browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

/** The host with `args`; its origin, its log so far and a stop. */
async function startHostWith(args: string[]) {
  const host = await startHost(30_000, args);
  return { origin: `http://127.0.0.1:${host.port}`, log: host.log, stop: host.stop };
}

interface Seen {
  page: Page;
  /** Console lines and uncaught exceptions. */
  console: string[];
}

/** A game page at `url` that records the ICE servers of every peer connection it makes. */
async function openPage(url: string): Promise<Seen> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  const page = await context.newPage();
  const seen: Seen = { page, console: [] };
  page.on('console', (message) => seen.console.push(message.text()));
  page.on('pageerror', (error) => seen.console.push(String(error)));
  await page.addInitScript(() => {
    const Real = window.RTCPeerConnection;
    const configs: unknown[] = [];
    (window as unknown as { iceConfigs: unknown[] }).iceConfigs = configs;
    const Recording = function (config?: RTCConfiguration) {
      configs.push(JSON.parse(JSON.stringify(config?.iceServers ?? null)));
      return new Real(config);
    } as unknown as typeof RTCPeerConnection;
    Recording.prototype = Real.prototype;
    window.RTCPeerConnection = Recording;
  });
  await page.goto(url);
  await page.waitForFunction(() => 'belvane' in window, undefined, { timeout: 30_000 });
  return seen;
}

type Automation = {
  dump(): { peers: { state: string }[] };
  test: { hostOnline(mapId?: string, killGoal?: number): void; hud(): { netCode: string } };
};
const automation = (seen: Seen) => seen.page.evaluateHandle(() => (window as unknown as { belvane: Automation }).belvane);

async function waitFor(what: string, ready: () => Promise<boolean>): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (!(await ready())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

/** A host page and a guest by the lobby's link, connected to each other; `query` on both. */
async function connectedPair(origin: string, query: string): Promise<Seen[]> {
  const hostPage = await openPage(`${origin}/?${query}`);
  await (await automation(hostPage)).evaluate((b) => b.test.hostOnline('duel', 5));
  let code = '';
  await waitFor('a room code', async () => {
    code = await (await automation(hostPage)).evaluate((b) => b.test.hud().netCode);
    return code.length === 5;
  });
  const guest = await openPage(`${origin}/?join=${code}&${query}`);
  const pages = [hostPage, guest];
  for (const p of pages) {
    await waitFor('a connected peer', async () =>
      (await automation(p)).evaluate((b) => b.dump().peers.some((peer) => peer.state === 'connected')),
    );
  }
  return pages;
}

const configsOf = (seen: Seen): Promise<unknown[]> =>
  seen.page.evaluate(() => (window as unknown as { iceConfigs: unknown[] }).iceConfigs);

async function closeAll(pages: Seen[]): Promise<void> {
  for (const p of pages) await p.page.context().close();
}

test('the host\'s --ice servers are the pages\' ICE servers, the password shown nowhere; "?ice=none" wins', async () => {
  const standIn = await startIceStandIn(password);
  const turnUrl = `turn:127.0.0.1:${standIn.port}?transport=udp`;
  const host = await startHostWith(['--ice', `stun:127.0.0.1:${standIn.port},turn:ann:${password}@${turnUrl.slice(5)}`]);
  try {
    const expected = [
      { urls: `stun:127.0.0.1:${standIn.port}` },
      { urls: turnUrl, username: 'ann', credential: password },
    ];
    const pages = await connectedPair(host.origin, 'lang=en');
    for (const p of pages) {
      const configs = await configsOf(p);
      assert.ok(configs.length > 0);
      for (const config of configs) assert.deepEqual(config, expected);
    }
    // The browser asked the STUN server and proved the TURN password to the TURN server.
    await waitFor('the stand-in to hear the browser', async () => standIn.bindings > 0);
    await waitFor('an answered TURN challenge', async () =>
      standIn.allocations.some((a) => a.username === 'ann' && a.integrityOk),
    );
    assert.ok(!standIn.allocations.some((a) => a.username !== null && !a.integrityOk), 'no wrong password tried');

    assert.match(host.log(), /ICE servers for the pages: stun:127\.0\.0\.1:\d+, turn:127\.0\.0\.1:\d+\?transport=udp \(with user and password\)/);
    for (const p of pages) {
      assert.ok(!(await p.page.locator('body').innerText()).includes(password), 'the lobby shows no password');
      assert.ok(!p.console.some((line) => line.includes(password)), 'the console holds no password');
    }
    assert.ok(!host.log().includes(password), 'the log holds no password');
    await closeAll(pages);

    // "?ice=none" on the same host: no servers, and nothing reaches the stand-in.
    const before = standIn.received;
    const offline = await connectedPair(host.origin, 'ice=none');
    for (const p of offline) {
      const configs = await configsOf(p);
      assert.ok(configs.length > 0);
      for (const config of configs) assert.deepEqual(config, []);
    }
    assert.equal(standIn.received, before, 'no request reached the ICE servers');
    await closeAll(offline);
  } finally {
    await host.stop();
    await standIn.close();
  }
});

test('a host without the setting leaves the pages their built-in list', async () => {
  const host = await startHostWith([]);
  try {
    const pages = await connectedPair(host.origin, 'lang=en');
    for (const p of pages) {
      const configs = await configsOf(p);
      assert.ok(configs.length > 0);
      for (const config of configs) assert.deepEqual(config, defaultIceServers);
    }
    assert.ok(!host.log().includes('ICE servers'), host.log());
    await closeAll(pages);
  } finally {
    await host.stop();
  }
});
