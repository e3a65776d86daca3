// Pages with the mesh lab, for the browser tests of the peer mesh: each page of the one browser is
// one peer, on the real host's origin, so the mesh's requests reach the real hub.
import type { Browser, Page } from 'playwright-core';

import { origin } from '../harness';
import { pageBundle } from '../page-bundle';
import type { LabSnapshot } from './mesh-lab';

/** The lab and the mesh it drives, bundled for the page (once per test process). */
export function labSource(): Promise<string> {
  return pageBundle('e2e/net/mesh-lab.ts');
}

export interface Peer {
  /** The id the page's next `join` uses. */
  id: string;
  page: Page;
  /** The mesh's console warnings ("[p2p] …") and the page's uncaught exceptions. */
  problems: string[];
}

/** Pages of one context, one per id, opened with "?ice=none" and holding the lab, not yet joined. */
export async function openPeers(browser: Browser, ids: string[]): Promise<Peer[]> {
  const context = await browser.newContext();
  return Promise.all(
    ids.map(async (id) => {
      const page = await context.newPage();
      const problems: string[] = [];
      page.on('console', (message) => {
        if (message.text().startsWith('[p2p]')) problems.push(message.text());
      });
      page.on('pageerror', (error) => problems.push(String(error)));
      await page.goto(`${origin}/?ice=none`);
      await page.addScriptTag({ content: await labSource() });
      return { id, page, problems };
    }),
  );
}

export function join(peer: Peer, room: string, stubRtc = false): Promise<void> {
  return peer.page.evaluate(
    ([room, id, stub]) => window.meshLab.start(room, id, id.startsWith('h') ? 'Host' : 'Guest', stub),
    [room, peer.id, stubRtc] as const,
  );
}

export function snapshot(peer: Peer): Promise<LabSnapshot> {
  return peer.page.evaluate(() => window.meshLab.snapshot());
}

/** Resolves once `ready` holds for the snapshot of every peer, checking every 25 ms. */
export async function until(
  peers: Peer[],
  ready: (snap: LabSnapshot) => boolean,
  timeoutMs = 20_000,
): Promise<LabSnapshot[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const snaps = await Promise.all(peers.map(snapshot));
    if (snaps.every(ready)) return snaps;
    if (Date.now() > deadline) {
      // Everything a stuck link says about itself: its states, its signals through the hub (ms
      // since the first page joined) and the mesh's warnings.
      const start = Math.min(...snaps.map((s) => s.joinedAt));
      const told = snaps.map((s, i) => ({
        self: s.selfId,
        peers: s.peers,
        links: s.links,
        signals: s.signals.map(([at, ...rest]) => [Math.round(at - start), ...rest]),
        problems: peers[i]?.problems,
      }));
      throw new Error(`timed out: ${JSON.stringify(told)}`);
    }
    await new Promise((done) => setTimeout(done, 25));
  }
}

/** Every other peer connected, with both channels open. */
export const meshed =
  (count: number) =>
  (snap: LabSnapshot): boolean =>
    snap.links.length === count - 1 &&
    snap.links.every((link) => link.state === 'open' && link.reliable === 'open') &&
    snap.peers.every((peer) => peer.connectionState === 'connected');

export const randomId = (prefix: string): string => prefix + Math.random().toString(36).slice(2, 9);
