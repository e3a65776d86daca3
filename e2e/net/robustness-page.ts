// Online play when things go wrong, on real game pages against the real host: rooms reached
// through the automation object, a tab whose renderer dies without a word, jump taps counted
// where they matter (in the host's world), a guest that reloads and comes back by its link, and
// a network made worse on purpose (the page's own impairment switch). Shared by the robustness
// tests and their figures.
import type { Browser } from 'playwright-core';

import { host, openGamePage, type GamePage } from './online-page';

export interface RobustPlayer {
  slot: number;
  x: number;
  y: number;
  dead: boolean;
  /** Jumps the archer has started, counted by the world the dump comes from. */
  jumps?: number;
  grounded?: boolean;
}

export interface RobustDump {
  screen: string;
  netRole: string | null;
  netStatus: string;
  localSlot: number;
  peers: { id: string; state: string }[];
  players: RobustPlayer[];
  snapBacks: number;
  /** Units: the largest correction of the own archer eased into the drawing since the match began. */
  largestCorrection: number;
}

export interface RobustHud {
  screen: string;
  result: string;
  netCode: string;
  netStatus: string;
  netDirect: boolean;
  canStart: boolean;
  netReconnecting?: boolean;
  /** Online: whose players have left the match (`left`). */
  fighters?: { slot: number; left?: boolean }[];
  lobbySeats: { slot: number; filled: boolean; you: boolean }[];
}

export interface Impairment {
  delayMs: number;
  jitterMs: number;
  loss: number;
}

type Automation = {
  dump(): RobustDump;
  test: {
    hud(): RobustHud;
    play(mode: string, mapId?: string): void;
    shell(): { startOnline(): void; retry(): void };
    impairNet?(impairment: Impairment): void;
  };
};

/** What a survivor's in-page watcher saw after a crash elsewhere (times on the shared clock). */
export interface EndWatch {
  reconnectingSeen: boolean;
  endedAt: number | null;
  result: string;
}

export const impaired: Impairment = { delayMs: 50, jitterMs: 10, loss: 0.05 };

export const sleep = (ms: number): Promise<void> => new Promise((done) => setTimeout(done, ms));

export async function dumpOf(g: GamePage): Promise<RobustDump> {
  return g.page.evaluate(() => (window as unknown as { belvane: Automation }).belvane.dump());
}

export async function hudOf(g: GamePage): Promise<RobustHud> {
  return g.page.evaluate(() => (window as unknown as { belvane: Automation }).belvane.test.hud());
}

/**
 * Polls `check` every `everyMs` until it gives a value other than undefined/false; past the
 * deadline it throws, naming what it waited for and the last thing `describe` reports.
 */
export async function waitFor<T>(
  what: string,
  check: () => Promise<T | undefined | false>,
  timeoutMs: number,
  describe?: () => Promise<string>,
  everyMs = 40,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > deadline) {
      const state = describe ? `: ${await describe().catch((e: unknown) => String(e))}` : '';
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${state}`);
    }
    await sleep(everyMs);
  }
}

/** The same wait, but a deadline that passes is an answer (false), not an error. */
export async function within(check: () => Promise<boolean>, timeoutMs: number, everyMs = 30): Promise<boolean> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return true;
    if (Date.now() > deadline) return false;
    await sleep(everyMs);
  }
}

const describePages = (pages: GamePage[]) => async (): Promise<string> => {
  const parts = await Promise.all(
    pages.map(async (p) => {
      const d = await dumpOf(p);
      const h = await hudOf(p);
      const { screen, netStatus, localSlot, peers } = d;
      return JSON.stringify({ screen, netStatus, localSlot, peers, netDirect: h.netDirect });
    }),
  );
  return parts.join('\n');
};

export async function allPages(
  pages: GamePage[],
  what: string,
  ready: (page: GamePage) => Promise<boolean>,
  timeoutMs = 20_000,
): Promise<void> {
  const all = async (): Promise<boolean> => (await Promise.all(pages.map(ready))).every(Boolean);
  await waitFor(what, all, timeoutMs, describePages(pages), 60);
}

export const joinLink = (code: string): string => `/?join=${code}&ice=none`;

/**
 * A host and `guests` guests (joined by link, opened side by side) playing one online match over
 * direct channels. A room of four starts by itself; a smaller one is started by the host. The kill
 * goal is the highest unless given, so nothing ends the match but what the test does.
 */
export async function playingRoom(
  browser: Browser,
  guests: number,
  killGoal = 25,
): Promise<{ pages: GamePage[]; code: string }> {
  const hostPage = await openGamePage(browser);
  const code = await host(hostPage, killGoal);
  const joined = await Promise.all(Array.from({ length: guests }, () => openGamePage(browser, joinLink(code))));
  const pages = [hostPage, ...joined];
  if (guests < 3) {
    await allPages(pages, 'the room to fill and connect directly', async (p) => {
      const h = await hudOf(p);
      return h.netDirect && h.lobbySeats.filter((s) => s.filled).length === guests + 1;
    });
    await hostPage.page.evaluate(() =>
      (window as unknown as { belvane: Automation }).belvane.test.shell().startOnline(),
    );
  }
  await allPages(pages, 'every page playing', async (p) => (await dumpOf(p)).screen === 'playing', 30_000);
  await allPages(pages, 'direct channels on every page', async (p) => (await hudOf(p)).netDirect);
  return { pages, code };
}

/** Kills the page's renderer as a crash would: no goodbye, no page-hide, the sockets just stop. */
export async function crash(g: GamePage): Promise<number> {
  const cdp = await g.page.context().newCDPSession(g.page);
  const gone = new Promise<void>((done) => g.page.once('crash', () => done()));
  const at = Date.now();
  // The call never answers: the renderer it would answer from is gone.
  void cdp.send('Page.crash').catch(() => undefined);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(() => fail(new Error("timed out after 5000 ms waiting for the page's renderer to crash")), 5000);
  });
  try {
    await Promise.race([gone, late]);
  } finally {
    clearTimeout(timer);
  }
  return at;
}

/**
 * Watches the page from inside, every 10 ms: whether the HUD ever says it is reconnecting, and
 * when (on the machine's clock, shared by all pages) the crash shows: the results screen, or in
 * a match that goes on without the crashed guest, its archer listed as left ("left" as result).
 */
export async function watchForEnd(g: GamePage): Promise<void> {
  await g.page.evaluate(() => {
    const belvane = (window as unknown as { belvane: Automation }).belvane;
    const seen: EndWatch = { reconnectingSeen: false, endedAt: null, result: '' };
    (window as unknown as { endWatch: EndWatch }).endWatch = seen;
    const timer = setInterval(() => {
      const hud = belvane.test.hud();
      if (hud.netReconnecting === true) seen.reconnectingSeen = true;
      const dropped = hud.screen === 'playing' && (hud.fighters ?? []).some((f) => f.left === true);
      if (hud.screen === 'results' || dropped) {
        seen.endedAt = performance.timeOrigin + performance.now();
        seen.result = dropped ? 'left' : hud.result;
        clearInterval(timer);
      }
    }, 10);
  });
}

export async function endWatch(g: GamePage): Promise<EndWatch> {
  return g.page.evaluate(() => (window as unknown as { endWatch: EndWatch }).endWatch);
}

export interface CrashOutcome {
  /** Per surviving page (host first when it survives): milliseconds from the crash to its results. */
  noticeMs: number[];
  results: string[];
  /** Per surviving guest whose host crashed: whether "reconnecting" showed before the end. */
  reconnectingSeen: boolean[];
  /** Uncaught exceptions and console errors of the surviving pages. */
  problems: string[];
}

/**
 * A room of `size` playing; then the host's (`crashed` "host") or the last guest's renderer dies,
 * and every other page is watched until its match ends or goes on without the guest (or
 * `timeoutMs` passes).
 */
export async function crashInRoom(
  browser: Browser,
  size: number,
  crashed: 'host' | 'guest',
  timeoutMs: number,
): Promise<CrashOutcome> {
  const { pages } = await playingRoom(browser, size - 1);
  try {
    const victim = crashed === 'host' ? pages[0]! : pages[pages.length - 1]!;
    const survivors = pages.filter((p) => p !== victim);
    // A moment of play first, so that the links carry their usual traffic when one side stops.
    await allPages(survivors, 'the match under way', async (p) => (await dumpOf(p)).players.every((a) => !a.dead));
    await Promise.all(survivors.map(watchForEnd));
    const crashedAt = await crash(victim);
    const watches = await waitFor(
      'every other page to end its match',
      async () => {
        const all = await Promise.all(survivors.map(endWatch));
        return all.every((w) => w.endedAt !== null) ? all : undefined;
      },
      timeoutMs,
      async () => JSON.stringify(await Promise.all(survivors.map(endWatch))),
      100,
    );
    return {
      noticeMs: watches.map((w) => Math.round((w.endedAt as number) - crashedAt)),
      results: watches.map((w) => w.result),
      reconnectingSeen: crashed === 'host' ? watches.map((w) => w.reconnectingSeen) : [],
      problems: survivors.flatMap((p) => p.problems),
    };
  } finally {
    await Promise.all(pages.map((p) => p.page.context().close().catch(() => undefined)));
  }
}

/** Makes the page's network worse (both directions of every link it holds). */
export async function impair(g: GamePage, impairment: Impairment): Promise<void> {
  await g.page.evaluate((how) => {
    const test = (window as unknown as { belvane: Automation }).belvane.test;
    if (typeof test.impairNet !== 'function') throw new Error('the page has no belvane.test.impairNet');
    test.impairNet(how);
  }, impairment);
}

/** The archer of `slot` as `view` sees it. */
export async function archer(view: GamePage, slot: number): Promise<RobustPlayer> {
  const player = (await dumpOf(view)).players.find((p) => p.slot === slot);
  if (!player) throw new Error(`no archer in slot ${slot}`);
  return player;
}

export async function jumpsOf(view: GamePage, slot: number): Promise<number> {
  const { jumps } = await archer(view, slot);
  if (typeof jumps !== 'number') throw new Error('the dump does not count jumps per archer ("jumps")');
  return jumps;
}

/**
 * Waits until the archer of `slot` stands on every view: alive, on the ground when the dump says
 * so, and at the same y for a while. Until the floor `floorY` is known "a while" is longer than a
 * new archer's spawn delay (it hangs still in the air before it falls); once it is known, the
 * archer must be back at that y on two reads in a row. Gives the y it stands at on the first view.
 */
export async function standing(views: GamePage[], slot: number, floorY?: number, timeoutMs = 6000): Promise<number> {
  // Back at the floor's y after a jump has started can only mean landed.
  const holdMs = floorY === undefined ? 700 : 0;
  let last: number[] = [];
  let since = Date.now();
  return waitFor(
    `the archer of slot ${slot} standing${floorY === undefined ? '' : ` at y ${floorY}`}`,
    async () => {
      const now = await Promise.all(views.map((v) => archer(v, slot)));
      const ys = now.map((p) => p.y);
      const down =
        now.every((p) => !p.dead && (p.grounded ?? true)) &&
        (floorY === undefined || ys.every((y) => Math.abs(y - floorY) <= 1));
      const still = down && ys.length === last.length && ys.every((y, i) => y === last[i]);
      if (!still) since = Date.now();
      last = ys;
      return still && Date.now() - since >= holdMs ? ys[0] : undefined;
    },
    timeoutMs,
    async () => JSON.stringify(await Promise.all(views.map((v) => archer(v, slot)))),
    25,
  );
}

export type TapKind = 'held' | 'quick';

/**
 * One Space tap on the page's keyboard: held 70 ms through the browser's own key events, or
 * pressed and released inside one task (so inside one animation frame), dispatched where the
 * browser sends key events (the focused element, bubbling to the window the capture listens on).
 */
export async function tapSpace(g: GamePage, kind: TapKind): Promise<void> {
  if (kind === 'held') {
    await g.page.keyboard.down('Space');
    await sleep(70);
    await g.page.keyboard.up('Space');
    return;
  }
  await g.page.evaluate(() => {
    const target = document.activeElement ?? document.body;
    for (const type of ['keydown', 'keyup']) {
      target.dispatchEvent(new KeyboardEvent(type, { code: 'Space', key: ' ', bubbles: true, cancelable: true }));
    }
  });
}

/** Nothing of the screens keeps the keyboard (a focused button would take Space for a click). */
export async function freeKeyboard(g: GamePage): Promise<void> {
  await g.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
}

/**
 * `taps` Space taps on `tapper` while its archer (`slot`) stands idle; each waits until the
 * archer stands on every view again. Returns how many jumps `counter`'s world started for it.
 * (Taps in the air would be fewer waits, but three jumps upward may land the archer on a ledge.)
 */
export async function countJumps(
  tapper: GamePage,
  counter: GamePage,
  slot: number,
  kind: TapKind,
  taps: number,
): Promise<number> {
  const views = tapper === counter ? [tapper] : [tapper, counter];
  await freeKeyboard(tapper);
  const floorY = await standing(views, slot);
  const start = await jumpsOf(counter, slot);
  for (let i = 0; i < taps; i++) {
    await standing(views, slot, floorY);
    const before = await jumpsOf(counter, slot);
    await tapSpace(tapper, kind);
    // A press that arrives starts its jump within a few steps (and the link's delay); one that
    // was lost never does, and the next tap follows after this short wait.
    await within(async () => (await jumpsOf(counter, slot)) > before, 1200);
  }
  await standing(views, slot, floorY);
  return (await jumpsOf(counter, slot)) - start;
}

/**
 * The guest runs right and left (`KeyD` then `KeyA`, `legMs` each) for `totalMs`; gives how many
 * times its own archer was snapped back to the host's position meanwhile, and the largest
 * correction eased in since its match began.
 */
export async function snapBacksWhileRunning(
  guest: GamePage,
  totalMs: number,
  legMs = 1500,
): Promise<{ snapBacks: number; largestCorrection: number }> {
  await freeKeyboard(guest);
  const before = (await dumpOf(guest)).snapBacks;
  const end = Date.now() + totalMs;
  for (let leg = 0; Date.now() < end; leg++) {
    const key = leg % 2 === 0 ? 'KeyD' : 'KeyA';
    await guest.page.keyboard.down(key);
    await sleep(Math.min(legMs, Math.max(0, end - Date.now())));
    await guest.page.keyboard.up(key);
  }
  const after = await dumpOf(guest);
  return { snapBacks: after.snapBacks - before, largestCorrection: after.largestCorrection };
}

export async function startLocalDuel(g: GamePage): Promise<void> {
  await g.page.evaluate(() => (window as unknown as { belvane: Automation }).belvane.test.play('duel-local'));
  await allPages([g], 'the local duel', async (p) => (await dumpOf(p)).screen === 'playing');
}

/** What a guest drew of another archer while that one ran, as the figures count it. */
export interface DrawnMotion {
  runningFrames: number;
  stallShare: number;
  skipShare: number;
  longestFreezeMs: number;
  largestStep: number;
}

/**
 * The host's archer runs back and forth (legs of `legMs`) for `totalMs` while the guest's page
 * notes, on every animation frame, where it draws that archer; `blackout` (ms into the run)
 * silences both pages' links for 400 ms. A frame in which the running archer stands still is a
 * stall, one in which it moves more than twice its step a skip.
 */
export async function remoteMotion(
  hostPage: GamePage,
  guest: GamePage,
  totalMs: number,
  blackoutAtMs?: number,
  legMs = 1250,
): Promise<DrawnMotion> {
  await freeKeyboard(hostPage);
  const slot = (await dumpOf(hostPage)).localSlot;
  const recording = guest.page.evaluate(
    ({ slot, totalMs }) =>
      new Promise<{ t: number; x: number; y: number; vx: number; running: boolean }[]>((done) => {
        const belvane = (window as unknown as { belvane: Automation }).belvane;
        const seen: { t: number; x: number; y: number; vx: number; running: boolean }[] = [];
        const start = performance.now();
        const frame = (t: number): void => {
          const p = belvane.dump().players.find((q) => q.slot === slot) as unknown as {
            drawnX: number;
            drawnY: number;
            vx: number;
            running: boolean;
            dead: boolean;
          };
          if (p && !p.dead) seen.push({ t, x: p.drawnX, y: p.drawnY, vx: p.vx, running: p.running });
          if (t - start < totalMs) requestAnimationFrame(frame);
          else done(seen);
        };
        requestAnimationFrame(frame);
      }),
    { slot, totalMs },
  );
  const start = Date.now();
  let blackedOut = blackoutAtMs === undefined;
  for (let leg = 0; Date.now() - start < totalMs; leg++) {
    const key = leg % 2 === 0 ? 'KeyD' : 'KeyA';
    await hostPage.page.keyboard.down(key);
    const legEnd = Date.now() + legMs;
    while (Date.now() < legEnd && Date.now() - start < totalMs) {
      if (!blackedOut && Date.now() - start >= (blackoutAtMs as number)) {
        blackedOut = true;
        await Promise.all(
          [hostPage, guest].map((p) =>
            p.page.evaluate(() =>
              (window as unknown as { belvane: { test: { blackoutNet(ms: number): void } } }).belvane.test.blackoutNet(400),
            ),
          ),
        );
      }
      await sleep(50);
    }
    await hostPage.page.keyboard.up(key);
  }
  const seen = await recording;
  let runningFrames = 0;
  let stalls = 0;
  let skips = 0;
  let longestFreezeMs = 0;
  let largestStep = 0;
  let freezeFrom = -1;
  for (let i = 1; i < seen.length; i++) {
    const a = seen[i - 1]!;
    const b = seen[i]!;
    if (!(a.running && b.running && Math.abs(a.vx) > 60 && Math.abs(b.vx) > 60)) {
      freezeFrom = -1;
      continue;
    }
    let dx = b.x - a.x;
    if (dx > 480) dx -= 960;
    if (dx < -480) dx += 960;
    let dy = b.y - a.y;
    if (dy > 270) dy -= 540;
    if (dy < -270) dy += 540;
    const step = Math.hypot(dx, dy);
    runningFrames += 1;
    largestStep = Math.max(largestStep, step);
    if (step < 0.05) {
      stalls += 1;
      if (freezeFrom < 0) freezeFrom = a.t;
      longestFreezeMs = Math.max(longestFreezeMs, b.t - freezeFrom);
    } else {
      freezeFrom = -1;
      if (step > (2 * Math.abs(a.vx) * (b.t - a.t)) / 1000 + 0.5) skips += 1;
    }
  }
  const share = (n: number): number => (runningFrames ? Math.round((n / runningFrames) * 10000) / 10000 : 0);
  return {
    runningFrames,
    stallShare: share(stalls),
    skipShare: share(skips),
    longestFreezeMs: Math.round(longestFreezeMs),
    largestStep: Math.round(largestStep * 100) / 100,
  };
}
