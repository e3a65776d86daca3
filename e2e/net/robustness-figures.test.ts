// Figures of online play when things go wrong, on loopback in headless Chromium against the real
// host: how many of a guest's 12 jump taps (held 70 ms, or down and up inside one frame) start a
// jump in the host's world, on a clean link and on one with 50 ms delay, 10 ms jitter and 5 %
// loss; how long the other pages take to end the match when a tab's renderer dies (host or guest,
// rooms of two and four; the aim is under 5 s); and how often a guest running back and forth for
// 9 s is snapped back to the host's picture of its archer; and what a guest draws of the host's
// archer running back and forth, on a clean link, at 100 ms round trip with 5 % lost, at 200 ms
// with 10 % lost, and with a 400 ms blackout on top (still and skipped frames, the longest
// freeze). Reported, never asserted against a time. Written to build/figures/robustness.json
// under "browser".
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import type { GamePage } from './online-page';
import {
  countJumps,
  crashInRoom,
  dumpOf,
  impair,
  impaired,
  playingRoom,
  remoteMotion,
  snapBacksWhileRunning,
  type TapKind,
} from './robustness-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = { impairment: impaired };

after(() => {
  mkdirSync('build/figures', { recursive: true });
  // The native figures of the same conditions (tests/net/net_figures) share the file.
  const path = 'build/figures/robustness.json';
  const earlier = existsSync(path) ? (JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>) : {};
  writeFileSync(path, `${JSON.stringify({ ...earlier, browser: figures }, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

/** The figure, or what kept it from being measured. */
async function measure<T>(run: () => Promise<T>): Promise<T | { error: string }> {
  try {
    return await run();
  } catch (error) {
    return { error: error instanceof Error ? error.message.split('\n')[0]! : String(error) };
  }
}

const networks = ['clean', 'impaired'] as const;

test('jump taps of a guest that start a jump on the host, of 12', async () => {
  const { pages } = await playingRoom(session.browser, 1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  const taps: Record<string, unknown> = {};
  try {
    const slot = (await dumpOf(guest)).localSlot;
    for (const network of networks) {
      if (network === 'impaired') {
        const failed = await measure(() => Promise.all(pages.map((p) => impair(p, impaired))));
        if (failed && 'error' in failed) {
          taps[network] = failed;
          continue;
        }
      }
      for (const kind of ['held', 'quick'] as TapKind[]) {
        taps[`${network}-${kind}`] = await measure(() => countJumps(guest, hostPage, slot, kind, 12));
      }
    }
  } finally {
    figures['jumpTapsReachingHost'] = taps;
    await Promise.all(pages.map((p) => p.page.context().close()));
  }
});

test('time until the other pages notice a crashed tab', async () => {
  const notice: Record<string, unknown> = {};
  for (const size of [2, 4]) {
    for (const crashed of ['guest', 'host'] as const) {
      // Long enough to measure today's slowest notice (the hub forgets a silent peer after 30 s).
      notice[`room${size}-${crashed}Crashed`] = await measure(async () => {
        const outcome = await crashInRoom(session.browser, size, crashed, 60_000);
        // The survivors in order: the host unless it crashed, then the guests.
        const names = outcome.noticeMs.map((_, i) =>
          crashed === 'guest' && i === 0 ? 'host' : `guest${crashed === 'host' ? i + 1 : i}`,
        );
        return {
          noticeMs: Object.fromEntries(names.map((name, i) => [name, outcome.noticeMs[i]])),
          worstMs: Math.max(...outcome.noticeMs),
          results: outcome.results,
          ...(crashed === 'host' ? { reconnectingSeen: outcome.reconnectingSeen } : {}),
        };
      });
    }
  }
  figures['crashNotice'] = notice;
});

test("snap-backs of a guest's own archer while it runs back and forth for 9 s", async () => {
  const { pages } = await playingRoom(session.browser, 1);
  const guest = pages[1] as GamePage;
  const snaps: Record<string, unknown> = {};
  try {
    for (const network of networks) {
      if (network === 'impaired') {
        const failed = await measure(() => Promise.all(pages.map((p) => impair(p, impaired))));
        if (failed && 'error' in failed) {
          snaps[network] = failed;
          continue;
        }
      }
      snaps[network] = await measure(() => snapBacksWhileRunning(guest, 9000));
    }
  } finally {
    figures['snapBacksRunning9s'] = snaps;
    await Promise.all(pages.map((p) => p.page.context().close()));
  }
});

test("the host's archer as a guest draws it, per network", async () => {
  const { pages } = await playingRoom(session.browser, 1);
  const [hostPage, guest] = pages as [GamePage, GamePage];
  const drawn: Record<string, unknown> = {};
  const seconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 6);
  const conditions = [
    { name: 'clean', impairment: null, blackout: false },
    { name: 'rtt100ms-5pct', impairment: { delayMs: 50, jitterMs: 10, loss: 0.05 }, blackout: false },
    { name: 'rtt200ms-10pct', impairment: { delayMs: 100, jitterMs: 20, loss: 0.1 }, blackout: false },
    { name: 'rtt200ms-10pct-blackout400ms', impairment: { delayMs: 100, jitterMs: 20, loss: 0.1 }, blackout: true },
  ];
  try {
    for (const c of conditions) {
      drawn[c.name] = await measure(async () => {
        if (c.impairment) await Promise.all(pages.map((p) => impair(p, c.impairment)));
        const before = await dumpOf(guest);
        const motion = await remoteMotion(hostPage, guest, seconds * 1000, c.blackout ? (seconds * 1000) / 2 : undefined);
        const after = await dumpOf(guest);
        return { ...motion, ownSnapBacks: after.snapBacks - before.snapBacks, largestOwnCorrection: after.largestCorrection };
      });
    }
  } finally {
    figures['remoteArcherDrawn'] = drawn;
    await Promise.all(pages.map((p) => p.page.context().close()));
  }
});
