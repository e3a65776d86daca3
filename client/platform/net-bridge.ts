// The page's half of the online transport. The core queues every send of its session as text
// (see game/net/queue_transport.hpp); after each frame the page hands that queue to `run`, which
// makes the session's PeerMesh on "join", sends on it, and closes it on "close". What the mesh
// reports (roster, peer records, messages, relayed messages) waits here until the next frame
// takes it as one batch (`takeBatch`), so the core never hears from the network inside a step.
// The batch also says which channels are open and which peers are reached directly, so that the
// core sends over the channels to those and through the hub's relay to the others; each peer
// record names the TURN server its link goes through, if any, for the connection line.
// Each mesh has the serial number the core gave it; reports of a mesh that has been replaced
// are dropped here, and the core drops any that slip through. Game messages stay text on their
// way through the page: the core's queued ones go to the mesh as the core wrote them
// (send-queue.ts), and a peer's message travels in the batch as its own JSON text, which the core
// parses alone: one it cannot take (nested too deep, say) is dropped by itself, never with the
// rest of the batch. The batch itself is joined from each report's text as it comes.
import { browserMeshPlatform, type MeshPlatform } from '../net/mesh-platform';
import type { RosterEntry } from '../net/hub-client';
import type { ChannelLabel, PeerInfo } from '../net/peer-link';
import { PeerMesh } from '../net/peer-mesh';
import { readSendQueue } from './send-queue';

/** How long a closing mesh stays up, so that its "bye" leaves on the open channels first. */
export const closeGraceMs = 150;

type Event =
  | { k: 'roster'; ids: string[]; host: string }
  | { k: 'refused'; why: string }
  | { k: 'peers'; list: { id: string; state: string; rtt: number | null; turn: string | null }[] };

/** A peer's message as a report of the batch, written around its text. */
function messageEvent(k: 'msg' | 'bus', from: string, text: string, at: number, ch?: ChannelLabel): string {
  const channel = ch ? `,"ch":"${ch}"` : '';
  return `{"k":"${k}","from":${JSON.stringify(from)},"m":${JSON.stringify(text)}${channel},"at":${at}}`;
}

export class NetBridge {
  /** The session's mesh and its platform, whose timer also runs the closing grace. */
  private current: { mesh: PeerMesh; platform: MeshPlatform } | null = null;
  private serial = 0;
  /** The reports since the last frame, each as its JSON text. */
  private events: string[] = [];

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
    const head = JSON.stringify({ n: this.serial, open, direct });
    const batch = `${head.slice(0, -1)},"ev":[${this.events.join(',')}]}`;
    this.events = [];
    return batch;
  }

  /** Carries out the core's queued sends; `unloading` closes at once (the page is going). */
  run(text: string, unloading = false): void {
    if (!text) return;
    for (const op of readSendQueue(text)) {
      if (op.kind === 'join') {
        this.open(op.serial, op.room, op.selfId, op.name, op.makeRoom);
        continue;
      }
      const current = this.current;
      if (!current || op.serial !== this.serial) continue;
      const { mesh } = current;
      if (op.kind === 'b') mesh.broadcast(op.message);
      else if (op.kind === 't') mesh.broadcast(op.message, op.to);
      else if (op.kind === 's') mesh.send(op.message);
      else if (op.kind === 'r') mesh.relay(op.message, unloading);
      else {
        this.current = null;
        this.events = [];
        if (unloading) mesh.close();
        else current.platform.setTimeout(() => mesh.close(), closeGraceMs);
      }
    }
  }

  private open(serial: number, room: string, selfId: string, name: string, makeRoom: boolean): void {
    this.current?.mesh.close();
    this.serial = serial;
    this.events = [];
    const platform = this.platform();
    const live = (): boolean => this.current?.mesh === mesh;
    const push = (event: Event): void => {
      if (live()) this.events.push(JSON.stringify(event));
    };
    const pushMessage = (k: 'msg' | 'bus', from: string, text: string, ch?: ChannelLabel): void => {
      if (live()) this.events.push(messageEvent(k, from, text, platform.hiResNow(), ch));
    };
    const mesh: PeerMesh = new PeerMesh(
      {
        room,
        selfId,
        name,
        makeRoom,
        onRoster: (peers: RosterEntry[], host: string) => push({ k: 'roster', ids: peers.map((p) => p.id), host }),
        onRefused: (why: string) => push({ k: 'refused', why }),
        onPeersChanged: (peers: PeerInfo[]) =>
          push({
            k: 'peers',
            list: peers.map((p) => ({ id: p.id, state: p.connectionState, rtt: p.rttMs, turn: p.turnServer })),
          }),
        onMessage: (from, m, ch) => pushMessage('msg', from, m, ch),
        onBus: (from, m) => pushMessage('bus', from, m),
      },
      platform,
    );
    this.current = { mesh, platform };
    void mesh.join();
  }
}
