// Game pages for the browser tests of online play: each page is a real game on the real host,
// in its own browser context (its own storage), opened with "?ice=none" so that peers connect
// over loopback host candidates. Pages are driven through the automation object and, where the
// flow is the subject, through the screens.
import type { Browser, Page } from 'playwright-core';

import { origin } from '../harness';

export interface NetDump {
  screen: string;
  netRole: string | null;
  netStatus: string;
  localSlot: number;
  peers: { id: string; state: string }[];
  rtt: number | null;
  netTick: number;
  players: { slot: number; x: number; y: number; hp: number; dead: boolean }[];
}

export interface NetHud {
  screen: string;
  netCode: string;
  netStatus: string;
  netDirect: boolean;
  canStart: boolean;
  result: string;
  resultKey: string;
  fighters: { slot: number; kills: number }[];
  lobbySeats: { slot: number; filled: boolean; you: boolean }[];
}

type Online = {
  dump(): NetDump;
  setKeys(codes: string[]): void;
  setPos(x: number, y: number): void;
  frag(): void;
  test: { hud(): NetHud; hostOnline(mapId?: string, killGoal?: number): void };
};

export interface GamePage {
  page: Page;
  /** Uncaught exceptions and console errors. */
  problems: string[];
}

/**
 * A page of its own context at `path`, once its shell runs. `noRtc` leaves only the relay;
 * `init` runs in the page before its own scripts.
 */
export async function openGamePage(
  browser: Browser,
  path = '/?ice=none',
  noRtc = false,
  init: (() => void) | null = null,
): Promise<GamePage> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() !== 'error') return;
    const url = message.location().url;
    // "No such peer" (or room, yet) is one of the hub's answers, not a fault: a peer may leave
    // between the poll that listed it and a signal to it. The browser logs each such answer.
    if (/\/api\/rtc(\?|$)/.test(url) && message.text().includes('status of 404')) return;
    // The address says which request failed: a failed load's own text names no resource.
    problems.push(`${message.text()} (${url})`);
  });
  if (noRtc) await page.addInitScript(stubRtc);
  if (init) await page.addInitScript(init);
  await page.goto(`${origin}${path}`);
  await page.waitForFunction(() => (window as unknown as { belvane?: unknown }).belvane !== undefined, undefined, {
    timeout: 30_000,
  });
  return { page, problems };
}

/** In the page: peer connections that never connect and data channels that never open. */
function stubRtc(): void {
  class Channel {
    readyState = 'connecting';
    bufferedAmount = 0;
    onopen = null;
    onmessage = null;
    constructor(readonly label: string) {}
    send(): void {}
    close(): void {}
  }
  class Stuck {
    connectionState = 'new';
    signalingState = 'stable';
    localDescription = null;
    remoteDescription = null;
    onicecandidate = null;
    onconnectionstatechange = null;
    onnegotiationneeded = null;
    ondatachannel = null;
    createDataChannel(label: string): Channel {
      return new Channel(label);
    }
    setLocalDescription(): Promise<void> {
      return new Promise(() => undefined);
    }
    setRemoteDescription(): Promise<void> {
      return new Promise(() => undefined);
    }
    addIceCandidate(): Promise<void> {
      return Promise.resolve();
    }
    restartIce(): void {}
    getStats(): Promise<Map<string, unknown>> {
      return Promise.resolve(new Map());
    }
    close(): void {}
  }
  (window as unknown as { RTCPeerConnection: unknown }).RTCPeerConnection = Stuck;
}

const online = (page: Page) => page.evaluateHandle(() => (window as unknown as { belvane: Online }).belvane);

export async function dump(g: GamePage): Promise<NetDump> {
  return (await online(g.page)).evaluate((b) => b.dump());
}

export async function hud(g: GamePage): Promise<NetHud> {
  return (await online(g.page)).evaluate((b) => b.test.hud());
}

export async function setKeys(g: GamePage, codes: string[]): Promise<void> {
  await (await online(g.page)).evaluate((b, list) => b.setKeys(list), codes);
}

export async function setPos(g: GamePage, x: number, y: number): Promise<void> {
  await (await online(g.page)).evaluate((b, [px, py]) => b.setPos(px!, py!), [x, y]);
}

/** Opens a room on the page (the menu's pickers are the screens tests' subject). */
export async function host(g: GamePage, killGoal = 5): Promise<string> {
  await (await online(g.page)).evaluate((b, goal) => b.test.hostOnline('duel', goal), killGoal);
  await until([g], async (p) => (await hud(p)).netCode.length === 5);
  return (await hud(g)).netCode;
}

/** Joins by typing the code into the menu's join dialog. */
export async function joinByTyping(g: GamePage, code: string): Promise<void> {
  await g.page.locator('[data-id="join"]').click();
  await g.page.locator('[aria-label="Join code"]').fill(code);
  await g.page.getByRole('button', { name: 'Join match' }).click();
}

/** Resolves once `ready` holds on every page, checking every 50 ms. */
export async function until(
  pages: GamePage[],
  ready: (page: GamePage) => Promise<boolean>,
  timeoutMs = 20_000,
  what = 'condition',
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const states = await Promise.all(pages.map(ready));
    if (states.every(Boolean)) return;
    if (Date.now() > deadline) {
      const dumps = await Promise.all(pages.map(async (p) => JSON.stringify(await dump(p))));
      throw new Error(`timed out waiting for ${what}: ${dumps.join('\n')}`);
    }
    await new Promise((done) => setTimeout(done, 50));
  }
}

/**
 * Resolves with the page's dump once its net tick (the host's step count) has gone `steps` past
 * where it was at the call; the steps are the game's time, whatever the machine's load.
 */
export async function afterSteps(g: GamePage, steps: number, what: string, timeoutMs = 15_000): Promise<NetDump> {
  const start = (await dump(g)).netTick;
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const now = await dump(g);
    if (now.netTick >= start + steps) return now;
    if (Date.now() > deadline) {
      throw new Error(`${what}: the net tick went from ${start} to ${now.netTick}, not ${steps} further`);
    }
    await new Promise((done) => setTimeout(done, 50));
  }
}

export const onScreen =
  (screen: string) =>
  async (g: GamePage): Promise<boolean> =>
    (await dump(g)).screen === screen;

/** Kills seen on the page: the fighters' kill counts added up. */
export async function kills(g: GamePage): Promise<number> {
  return (await hud(g)).fighters.reduce((sum, f) => sum + f.kills, 0);
}

/**
 * The host's archer stands beside the first guest's archer, on the host's picture of it, and
 * shoots while both walk at each other, until the pages have seen `count` kills in all.
 */
export async function fightUntilKills(pages: GamePage[], count: number): Promise<void> {
  await fightUntil(pages, async (p) => (await kills(p)) >= count);
}

/** A kill for the page's own archer, through the test hook. */
export async function frag(g: GamePage): Promise<void> {
  await g.page.evaluate(() => (window as unknown as { belvane: Online }).belvane.frag());
}

/** The same fight until `done` holds on every page. */
export async function fightUntil(pages: GamePage[], done: (page: GamePage) => Promise<boolean>): Promise<void> {
  const [hostPage, guest] = pages as [GamePage, GamePage];
  await setKeys(guest, ['KeyA']);
  const deadline = Date.now() + 40_000;
  while (!(await Promise.all(pages.map(done))).every(Boolean)) {
    if (Date.now() > deadline) throw new Error(`no kill: ${JSON.stringify(await dump(hostPage))}`);
    const world = await dump(hostPage);
    const target = world.players[1];
    if (target && !target.dead) {
      await setPos(hostPage, target.x - 60, target.y);
      await setKeys(hostPage, ['KeyD', 'KeyJ']);
    }
    await new Promise((done) => setTimeout(done, 250));
  }
  await setKeys(hostPage, []);
  await setKeys(guest, []);
}
