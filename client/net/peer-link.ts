// One link of the peer mesh, to one other page: its record (the connection, its two data
// channels, the negotiation flags, the frames waiting for a channel, the ping in flight and what
// is reported upward), the fixed envelope a game message's text travels in, and how the link's
// selected candidate pair is read (direct, or through which TURN server). The mesh
// (peer-mesh.ts) makes, negotiates, watches and rebuilds the links.
import type { MeshCandidate, MeshChannel, MeshPeerConnection, MeshStats } from './mesh-platform';

export type ChannelLabel = 'state' | 'reliable';

// A game message's frame is its text inside this envelope; pings and pongs are frames of their own.
const envelopeHead = '{"t":"d","d":';
const envelopeTail = '}';

/** The frame that carries a game message's JSON text. */
export const frameOf = (message: string): string => envelopeHead + message + envelopeTail;

/** The message text a frame carries, or null for a frame of another kind (or none at all). */
export function messageOf(frame: string): string | null {
  if (frame.startsWith(envelopeHead) && frame.endsWith(envelopeTail)) {
    return frame.slice(envelopeHead.length, frame.length - envelopeTail.length);
  }
  return null;
}

/** What the mesh reports upward about one remote peer. */
export interface PeerInfo {
  id: string;
  name: string; // from the roster; empty for a link made by an incoming signal
  connectionState: RTCPeerConnectionState;
  candidateType: string | null; // local candidate type of the selected pair ("host", "srflx", …)
  /** The TURN server the selected pair goes through (its host name or address), null when the
   * pair goes without one (or is not known yet). */
  turnServer: string | null;
  rttMs: number | null; // last measured round trip, whole ms
}

export interface PeerLink {
  pc: MeshPeerConnection;
  state: MeshChannel | null;
  reliable: MeshChannel | null;
  makingOffer: boolean; // an offer is being created and posted
  ignoreOffer: boolean; // the last offer from this peer was ignored as a collision
  pendingCandidates: RTCIceCandidateInit[]; // remote candidates that came before the description
  lastProgressAt: number; // wall-clock ms of the last sign of progress
  recoveryAttempts: number; // watchdog interventions since the last successful connection
  terminal: boolean; // the watchdog has given up on this peer
  recreatedForOffer: boolean; // rebuilt once because an offer could not be applied
  restartOnRoster: boolean; // failed: ICE restarts once a poll shows the peer still in the room
  queuedState: string[]; // the newest `state` frame waiting for its channel (at most one)
  queuedReliable: string[]; // `reliable` frames waiting for their channel
  pingSentAt: number | null; // high-resolution ms of the outstanding ping
  info: PeerInfo;
}

export function candidatePayload(candidate: MeshCandidate): RTCIceCandidateInit {
  return {
    candidate: candidate.candidate,
    sdpMid: candidate.sdpMid,
    sdpMLineIndex: candidate.sdpMLineIndex,
    usernameFragment: candidate.usernameFragment,
  };
}

type Stat = Record<string, unknown>;

/** The local and remote candidate of the selected pair in a statistics report. */
export function selectedPair(stats: MeshStats): { local: Stat | undefined; remote: Stat | undefined } {
  const selected: Stat[] = [];
  const nominated: Stat[] = [];
  stats.forEach((stat) => {
    const id = stat['selectedCandidatePairId'];
    const pair = stat['type'] === 'transport' && typeof id === 'string' ? stats.get(id) : undefined;
    if (pair) selected.push(pair);
    if (stat['type'] === 'candidate-pair' && stat['nominated'] === true) nominated.push(stat);
  });
  const pair = selected.at(-1) ?? nominated.at(-1);
  if (!pair) return { local: undefined, remote: undefined };
  return { local: stats.get(String(pair['localCandidateId'])), remote: stats.get(String(pair['remoteCandidateId'])) };
}

/** The host part of an ICE server URL ("turn:t.example:3478?transport=udp" → "t.example"). */
export function serverHostOf(url: string): string | null {
  const match = /^turns?:(\[[^\]]*\]|[^:?]+)/i.exec(url);
  return match?.[1] ?? null;
}

/**
 * The TURN server a pair goes through: for a local relay candidate the server it was gathered
 * from (its URL, else the relayed address, which is the server's); for a remote one the relayed
 * address the other page was given. Null for a pair with no relay candidate.
 */
export function turnServerOf(local: Stat | undefined, remote: Stat | undefined): string | null {
  const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
  const addressOf = (candidate: Stat): string | null => text(candidate['address']) ?? text(candidate['ip']);
  if (local?.['candidateType'] === 'relay') {
    const url = text(local['url']);
    return (url ? serverHostOf(url) : null) ?? addressOf(local) ?? 'TURN server';
  }
  if (remote?.['candidateType'] === 'relay') return addressOf(remote) ?? 'TURN server';
  return null;
}
