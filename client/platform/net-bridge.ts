// The page's half of the online transport. The core queues every send of its session as text
// (see game/net/queue_transport.hpp); after each frame the page hands that queue to `run`, which
// makes the session's PeerMesh on "join", sends on it, and closes it on "close". What the mesh
// reports (roster, peer records, messages, relayed messages) waits here until the next frame
// takes it as one batch (`takeBatch`), so the core never hears from the network inside a step.
// The batch also says which channels are open and which peers are reached directly, so that the
// core sends over the channels to those and through the hub's relay to the others; each peer
// record names the TURN server its link goes through, if any, for the connection line.
// Each mesh has the serial number the core gave it; reports of a mesh that has been replaced
// are dropped here, and the core drops any that slip through.
import { browserMeshPlatform, type MeshPlatform } from '../net/mesh-platform';
import { PeerMesh, type ChannelLabel, type PeerInfo, type RosterEntry } from '../net/peer-mesh';

/** How long a closing mesh stays up, so that its "bye" leaves on the open channels first. */
export const closeGraceMs = 150;

type Event =
  | { k: 'roster'; ids: string[] }
  | { k: 'peers'; list: { id: string; state: string; rtt: number | null; turn: string | null }[] }
  | { k: 'msg'; from: string; m: unknown; ch: ChannelLabel; at: number }
  | { k: 'bus'; from: string; m: unknown; at: number };

export class NetBridge {
  /** The session's mesh and its platform, whose timer also runs the closing grace. */
  private current: { mesh: PeerMesh; platform: MeshPlatform } | null = null;
  private serial = 0;
  private events: Event[] = [];

  constructor(private readonly platform: () => MeshPlatform = browserMeshPlatform) {}

  /** A session's mesh is up. */
  get active(): boolean {
    return this.current !== null;
  }

  /** The reports gathered since the last frame, or "" when there is nothing to hand over. */
  takeBatch(): string {
    const mesh = this.current?.mesh;
    if (!mesh && this.events.length === 0) return '';
    const open = mesh ? [mesh.hasOpen('state'), mesh.hasOpen('reliable')] : [false, false];
    const direct = mesh ? mesh.directPeers() : [];
    const batch = JSON.stringify({ n: this.serial, open, direct, ev: this.events });
    this.events = [];
    return batch;
  }

  /** Carries out the core's queued sends; `unloading` closes at once (the page is going). */
  run(text: string, unloading = false): void {
    if (!text) return;
    let ops: unknown;
    try {
      ops = JSON.parse(text);
    } catch {
      return;
    }
    if (!Array.isArray(ops)) return;
    for (const op of ops as unknown[]) {
      if (!Array.isArray(op)) continue;
      const [kind, serial, ...rest] = op as unknown[];
      if (typeof serial !== 'number') continue;
      if (kind === 'join') {
        const [room, selfId, name] = rest;
        if (typeof room === 'string' && typeof selfId === 'string' && typeof name === 'string') {
          this.open(serial, room, selfId, name);
        }
        continue;
      }
      const current = this.current;
      if (!current || serial !== this.serial) continue;
      const { mesh } = current;
      if (kind === 'b') mesh.broadcast(rest[0]);
      else if (kind === 's') mesh.send(rest[0]);
      else if (kind === 'r') mesh.relay(rest[0], unloading);
      else if (kind === 'close') {
        this.current = null;
        this.events = [];
        if (unloading) mesh.close();
        else current.platform.setTimeout(() => mesh.close(), closeGraceMs);
      }
    }
  }

  private open(serial: number, room: string, selfId: string, name: string): void {
    this.current?.mesh.close();
    this.serial = serial;
    this.events = [];
    const platform = this.platform();
    const live = (): boolean => this.current?.mesh === mesh;
    const push = (event: Event): void => {
      if (live()) this.events.push(event);
    };
    const mesh: PeerMesh = new PeerMesh(
      {
        room,
        selfId,
        name,
        onRoster: (peers: RosterEntry[]) => push({ k: 'roster', ids: peers.map((p) => p.id) }),
        onPeersChanged: (peers: PeerInfo[]) =>
          push({
            k: 'peers',
            list: peers.map((p) => ({ id: p.id, state: p.connectionState, rtt: p.rttMs, turn: p.turnServer })),
          }),
        onMessage: (from, m, ch) => push({ k: 'msg', from, m, ch, at: platform.hiResNow() }),
        onBus: (from, m) => push({ k: 'bus', from, m, at: platform.hiResNow() }),
      },
      platform,
    );
    this.current = { mesh, platform };
    void mesh.join();
  }
}
