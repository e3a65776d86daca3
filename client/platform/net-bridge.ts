// The page's half of the online transport. The core queues every send of its session as text
// (see game/net/queue_transport.hpp); after each frame the page hands that queue to `run`, which
// makes the session's PeerMesh on "join", sends on it, and closes it on "close". What the mesh
// reports (roster, peer records, messages, relayed messages) waits here until the next frame
// takes it as one batch (`takeBatch`), so the core never hears from the network inside a step.
// Each mesh has the serial number the core gave it; reports of a mesh that has been replaced
// are dropped here, and the core drops any that slip through.
import { browserMeshPlatform, type MeshPlatform } from '../net/mesh-platform';
import { PeerMesh, type ChannelLabel, type PeerInfo, type RosterEntry } from '../net/peer-mesh';

/** How long a closing mesh stays up, so that its "bye" leaves on the open channels first. */
export const closeGraceMs = 150;

type Event =
  | { k: 'roster'; ids: string[] }
  | { k: 'peers'; list: { id: string; state: string; rtt: number | null }[] }
  | { k: 'msg'; from: string; m: unknown; ch: ChannelLabel; at: number }
  | { k: 'bus'; from: string; m: unknown; at: number };

export class NetBridge {
  private mesh: PeerMesh | null = null;
  private serial = 0;
  private events: Event[] = [];

  constructor(private readonly platform: () => MeshPlatform = browserMeshPlatform) {}

  /** A session's mesh is up. */
  get active(): boolean {
    return this.mesh !== null;
  }

  /** The reports gathered since the last frame, or "" when there is nothing to hand over. */
  takeBatch(): string {
    const mesh = this.mesh;
    if (!mesh && this.events.length === 0) return '';
    const open = mesh ? [mesh.hasOpen('state'), mesh.hasOpen('reliable')] : [false, false];
    const batch = JSON.stringify({ n: this.serial, open, ev: this.events });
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
    for (const op of ops as unknown[][]) {
      if (!Array.isArray(op)) continue;
      const [kind, serial] = op;
      if (kind === 'join') {
        this.open(serial as number, String(op[2]), String(op[3]), String(op[4]));
        continue;
      }
      const mesh = this.mesh;
      if (!mesh || serial !== this.serial) continue;
      if (kind === 'b') mesh.broadcast(op[2]);
      else if (kind === 's') mesh.send(op[2]);
      else if (kind === 'r') mesh.relay(op[2], unloading);
      else if (kind === 'close') {
        this.mesh = null;
        this.events = [];
        if (unloading) mesh.close();
        else setTimeout(() => mesh.close(), closeGraceMs);
      }
    }
  }

  private open(serial: number, room: string, selfId: string, name: string): void {
    this.mesh?.close();
    this.serial = serial;
    this.events = [];
    const live = (): boolean => this.mesh === mesh;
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
            list: peers.map((p) => ({ id: p.id, state: p.connectionState, rtt: p.rttMs })),
          }),
        onMessage: (from, m, ch) => push({ k: 'msg', from, m, ch, at: performance.now() }),
        onBus: (from, m) => push({ k: 'bus', from, m, at: performance.now() }),
      },
      this.platform(),
    );
    this.mesh = mesh;
    void mesh.join();
  }
}
