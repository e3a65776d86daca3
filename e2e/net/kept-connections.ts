// The peer connections a game page makes, kept for the test to read: `keepConnections` runs in
// the page before its scripts (an init script), `selectedPairs` reads each connected one's
// selected candidate pair, as the browser itself reports it.
import type { Page } from 'playwright-core';

export interface SelectedPair {
  local: string; // candidate types: "host", "srflx", "prflx" or "relay"
  remote: string;
  bytesSent: number;
  bytesReceived: number;
}

/** In the page, before its scripts: keeps every peer connection it makes. */
export function keepConnections(): void {
  const Real = window.RTCPeerConnection;
  const made: RTCPeerConnection[] = [];
  (window as unknown as { peerConnections: RTCPeerConnection[] }).peerConnections = made;
  const Keeping = function (config?: RTCConfiguration) {
    const pc = new Real(config);
    made.push(pc);
    return pc;
  } as unknown as typeof RTCPeerConnection;
  Keeping.prototype = Real.prototype;
  window.RTCPeerConnection = Keeping;
}

/** The selected pair of every connected peer connection of a page opened with `keepConnections`. */
export function selectedPairs(page: Page): Promise<SelectedPair[]> {
  return page.evaluate(async () => {
    const pairs: SelectedPair[] = [];
    for (const pc of (window as unknown as { peerConnections: RTCPeerConnection[] }).peerConnections) {
      if (pc.connectionState !== 'connected') continue;
      const stats = await pc.getStats();
      stats.forEach((stat: { type: string; selectedCandidatePairId?: string }) => {
        if (stat.type !== 'transport' || !stat.selectedCandidatePairId) return;
        const pair = stats.get(stat.selectedCandidatePairId);
        pairs.push({
          local: stats.get(pair.localCandidateId)?.candidateType,
          remote: stats.get(pair.remoteCandidateId)?.candidateType,
          bytesSent: pair.bytesSent,
          bytesReceived: pair.bytesReceived,
        });
      });
    }
    return pairs;
  });
}
