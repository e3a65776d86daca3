// The mesh lab: bundled by the browser tests and injected into a page served by the real host, so
// one real PeerMesh per page talks to the real hub and to the other pages over Chromium's WebRTC.
// It records what the mesh reports and when (the hub requests it makes, when each channel opened),
// and can swap in a peer connection that never connects, to leave only the hub's relay.
import type { MeshChannel, MeshPeerConnection, MeshStats } from '../../client/net/mesh-platform';
import { browserMeshPlatform } from '../../client/net/mesh-platform';
import type { ChannelLabel, PeerInfo } from '../../client/net/peer-link';
import { PeerMesh } from '../../client/net/peer-mesh';

/** Milliseconds on a clock that all pages of the machine share. */
const clock = (): number => performance.timeOrigin + performance.now();

export interface LabLink {
  id: string;
  state: RTCDataChannelState | null;
  reliable: RTCDataChannelState | null;
  /** When both channels of the link had opened, on the shared clock. */
  openAt: number | null;
  iceServers: number | null;
  signaling: RTCSignalingState;
  hasRemote: boolean;
  recoveries: number;
}

/** One signal through the hub, as this page sent or received it: [shared-clock ms, "out"/"in", peer, kind, ok]. */
export type LabSignal = [number, 'out' | 'in', string, string, boolean];

export interface LabSnapshot {
  selfId: string;
  joinedAt: number;
  peers: PeerInfo[];
  links: LabLink[];
  hasOpen: Record<ChannelLabel, boolean>;
  messages: [string, unknown, ChannelLabel][];
  bus: [string, unknown][];
  /** Every roster the hub sent, with the links the mesh held right after it. */
  rosters: { at: number; ids: string[]; links: string[] }[];
  /** Every hub request the mesh made. */
  requests: { at: number; method: string }[];
  signals: LabSignal[];
}

export interface MeshLab {
  /** Joins `room`; a host id ("h…") makes it, as the game's host page does. */
  start(room: string, selfId: string, name: string, stubRtc?: boolean): Promise<void>;
  broadcast(message: unknown): void;
  send(message: unknown): void;
  relay(message: unknown): void;
  close(): number;
  snapshot(): LabSnapshot;
}

declare global {
  interface Window {
    meshLab: MeshLab;
  }
}

/** A peer connection that never gets anywhere: no events, channels that never open. */
class StuckConnection implements MeshPeerConnection {
  connectionState: RTCPeerConnectionState = 'new';
  signalingState: RTCSignalingState = 'stable';
  localDescription = null;
  remoteDescription = null;
  onicecandidate = null;
  onconnectionstatechange = null;
  onnegotiationneeded = null;
  ondatachannel = null;
  createDataChannel(label: string): MeshChannel {
    const never = { readyState: 'connecting', bufferedAmount: 0, onopen: null, onmessage: null } as const;
    return { label, ...never, send: () => undefined };
  }
  async setLocalDescription(): Promise<void> {}
  async setRemoteDescription(): Promise<void> {}
  async addIceCandidate(): Promise<void> {}
  restartIce(): void {}
  async getStats(): Promise<MeshStats> {
    return new Map();
  }
  close(): void {
    this.connectionState = 'closed';
  }
}

let mesh: PeerMesh | null = null;
let record: Omit<LabSnapshot, 'peers' | 'links' | 'hasOpen'> | null = null;
const openedAt = new WeakMap<object, number>();
const configs = new WeakMap<object, RTCConfiguration>();

function watchChannel(channel: RTCDataChannel): void {
  channel.addEventListener('open', () => openedAt.set(channel, clock()));
}

window.meshLab = {
  async start(room, selfId, name, stubRtc = false) {
    mesh?.close();
    const seen: Omit<LabSnapshot, 'peers' | 'links' | 'hasOpen'> = {
      selfId,
      joinedAt: 0,
      messages: [],
      bus: [],
      rosters: [],
      requests: [],
      signals: [],
    };
    record = seen;
    const platform = browserMeshPlatform();
    const page = { ...platform };
    page.fetch = async (url, init) => {
      const at = clock();
      seen.requests.push({ at, method: init?.method ?? 'GET' });
      const response = await platform.fetch(url, init);
      const posted = typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null;
      if (posted?.['op'] === 'signal') {
        seen.signals.push([at, 'out', String(posted['to']), String(posted['kind']), response.ok]);
      } else if (!posted && response.ok) {
        const body = await response.json();
        const reply = body as { signals?: { from: string; kind: string }[] };
        for (const signal of reply.signals ?? []) seen.signals.push([clock(), 'in', signal.from, signal.kind, true]);
        return { ok: response.ok, status: response.status, json: async () => body };
      }
      return response;
    };
    page.createPeerConnection = (config) => {
      if (stubRtc) return new StuckConnection();
      const pc = platform.createPeerConnection(config) as unknown as RTCPeerConnection;
      configs.set(pc, config);
      pc.addEventListener('datachannel', (event) => watchChannel(event.channel));
      const create = pc.createDataChannel.bind(pc);
      pc.createDataChannel = (label, options) => {
        const channel = create(label, options);
        watchChannel(channel);
        return channel;
      };
      return pc as unknown as MeshPeerConnection;
    };
    const made: PeerMesh = new PeerMesh(
      {
        room,
        selfId,
        name,
        makeRoom: selfId.startsWith('h'),
        onRoster: (peers) =>
          seen.rosters.push({ at: clock(), ids: peers.map((peer) => peer.id), links: [...made.peers.keys()] }),
        onPeersChanged: () => undefined,
        onMessage: (from, message, channel) => seen.messages.push([from, JSON.parse(message), channel]),
        onBus: (from, message) => seen.bus.push([from, JSON.parse(message)]),
      },
      page,
    );
    mesh = made;
    seen.joinedAt = clock();
    await made.join();
  },
  broadcast: (message) => mesh?.broadcast(JSON.stringify(message)),
  send: (message) => mesh?.send(JSON.stringify(message)),
  relay: (message) => mesh?.relay(JSON.stringify(message)),
  close() {
    mesh?.close();
    return clock();
  },
  snapshot() {
    if (!mesh || !record) throw new Error('no mesh');
    const links = [...mesh.peers].map(([id, link]): LabLink => {
      const state = openedAt.get(link.state ?? {});
      const reliable = openedAt.get(link.reliable ?? {});
      return {
        id,
        state: link.state?.readyState ?? null,
        reliable: link.reliable?.readyState ?? null,
        openAt: state !== undefined && reliable !== undefined ? Math.max(state, reliable) : null,
        iceServers: configs.get(link.pc)?.iceServers?.length ?? null,
        signaling: link.pc.signalingState,
        hasRemote: link.pc.remoteDescription !== null,
        recoveries: link.recoveryAttempts,
      };
    });
    return {
      ...structuredClone(record),
      peers: mesh.peerList(),
      links,
      hasOpen: { state: mesh.hasOpen('state'), reliable: mesh.hasOpen('reliable') },
    };
  },
};
