// Everything the peer mesh takes from the browser, in one small record: the peer-connection
// constructor, HTTP to the hub, timers, the two clocks, the unload-proof beacon and the console;
// optionally the way a frame goes onto a data channel, which a test may slow down or lose.
// The page passes `browserMeshPlatform()`; the unit tests pass fakes, so the real mesh code runs
// under node against a fake hub and fake connections.
import { pageIceServers, relayOnly } from './ice-servers';

/** The part of a data channel that the mesh uses. */
export interface MeshChannel {
  readonly label: string;
  readonly readyState: RTCDataChannelState;
  readonly bufferedAmount: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  send(data: string): void;
}

/** A local ICE candidate as the connection reports it. */
export interface MeshCandidate {
  readonly candidate: string;
  readonly sdpMid: string | null;
  readonly sdpMLineIndex: number | null;
  readonly usernameFragment: string | null;
}

/** The statistics report: stat records by id, each with its "type". */
export interface MeshStats {
  forEach(visit: (stat: Record<string, unknown>) => void): void;
  get(id: string): Record<string, unknown> | undefined;
}

/** The part of an RTCPeerConnection that the mesh uses. */
export interface MeshPeerConnection {
  readonly connectionState: RTCPeerConnectionState;
  readonly signalingState: RTCSignalingState;
  readonly localDescription: { readonly type: RTCSdpType; readonly sdp: string } | null;
  readonly remoteDescription: { readonly type: RTCSdpType; readonly sdp: string } | null;
  onicecandidate: ((event: { candidate: MeshCandidate | null }) => void) | null;
  onconnectionstatechange: ((event: unknown) => void) | null;
  onnegotiationneeded: ((event: unknown) => void) | null;
  ondatachannel: ((event: { channel: MeshChannel }) => void) | null;
  createDataChannel(label: string, options: RTCDataChannelInit): MeshChannel;
  setLocalDescription(): Promise<void>;
  setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void>;
  addIceCandidate(candidate: RTCIceCandidateInit): Promise<void>;
  restartIce(): void;
  getStats(): Promise<MeshStats>;
  close(): void;
}

/** What the mesh reads of an HTTP reply. */
export interface MeshResponse {
  readonly ok: boolean;
  readonly status: number;
  json(): Promise<unknown>;
}

export interface MeshPlatform {
  /** ICE servers of every peer connection. */
  readonly iceServers: RTCIceServer[];
  /** "relay": the connections use relay (TURN) candidates only; absent: every kind. */
  readonly iceTransportPolicy?: RTCIceTransportPolicy;
  createPeerConnection(config: RTCConfiguration): MeshPeerConnection;
  fetch(url: string, init?: RequestInit): Promise<MeshResponse>;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(timer: unknown): void;
  /** Wall-clock milliseconds. */
  now(): number;
  /** High-resolution milliseconds, for round trips. */
  hiResNow(): number;
  /** Queues a POST that survives the page being unloaded; false when it could not be queued. */
  sendBeacon: ((url: string, body: string) => boolean) | null;
  warn(...parts: unknown[]): void;
  /**
   * Puts a frame on a data channel in place of `channel.send` (throwing as it does), for a test
   * that impairs the network (impaired-sends.ts). Absent, the mesh calls `send` itself.
   */
  sendFrame?: (channel: MeshChannel, frame: string) => void;
}

/**
 * The page's own platform, one per mesh. The ICE servers follow the host's setting and the
 * page's "?ice="; they are asked of the host for every mesh, since TURN credentials the host
 * makes from a shared secret expire. Hub requests wait until the host has said which servers,
 * so no peer connection is made before.
 */
export function browserMeshPlatform(): MeshPlatform {
  const search = window.location.search;
  const ice = pageIceServers(
    search,
    (url) => window.fetch(url, { cache: 'no-store' }),
    (run, ms) => window.setTimeout(run, ms),
  );
  return {
    iceServers: ice.servers,
    ...(relayOnly(search) ? { iceTransportPolicy: 'relay' as const } : {}),
    createPeerConnection: (config) => new RTCPeerConnection(config) as unknown as MeshPeerConnection,
    fetch: (url, init) => ice.ready.then(() => window.fetch(url, init)),
    setTimeout: (run, ms) => window.setTimeout(run, ms),
    clearTimeout: (timer) => window.clearTimeout(timer as number),
    setInterval: (run, ms) => window.setInterval(run, ms),
    clearInterval: (timer) => window.clearInterval(timer as number),
    now: () => Date.now(),
    hiResNow: () => performance.now(),
    sendBeacon:
      typeof navigator.sendBeacon === 'function' ? (url, body) => navigator.sendBeacon(url, body) : null,
    warn: (...parts) => console.warn(...parts),
  };
}
