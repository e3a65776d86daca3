// A stand-in for everything the peer mesh touches, for its unit tests under node: the shared fake
// clock (fake-clock.ts) for its timers, an in-memory hub that answers "/api/rtc" like the host's
// (a page enters a room with "join" and proves itself with the secret it got on every later
// request), and peer connections whose descriptions, candidates and data channels behave like a
// browser's on a perfect network. Two fake connections that hold each other's descriptions in the
// stable state connect at once (unless `rtc.autoConnect` is off) and pair their channels; `send`
// delivers to the other side. Every asynchronous step is a promise job, so `clock.advance` runs a
// whole exchange to rest.
import type {
  MeshCandidate,
  MeshChannel,
  MeshPeerConnection,
  MeshPlatform,
  MeshResponse,
  MeshStats,
} from '../../client/net/mesh-platform';
import type { RosterEntry } from '../../client/net/hub-client';
import type { ChannelLabel, PeerInfo } from '../../client/net/peer-link';
import { PeerMesh } from '../../client/net/peer-mesh';

import { FakeClock } from './fake-clock';

export interface HubRequest {
  at: number;
  method: 'GET' | 'POST';
  url: string;
  /** The polling peer (GET) or the "from"/"peer" member (POST). */
  peer: string;
  op: string;
  body: Record<string, unknown>;
  /** Request headers, by lower-case name. */
  headers: Record<string, string>;
  beacon: boolean;
  keepalive: boolean;
}

/**
 * What a test may answer instead of the hub: a status, 'network' for a rejected fetch, or
 * 'hang' for a request that is taken and never answered.
 */
export type Interception = number | 'network' | 'hang' | undefined;

interface StoredSignal {
  id: number;
  from: string;
  kind: string;
  payload: unknown;
  To: string;
}

interface FakeRoom {
  host: string;
  members: Map<string, { id: string; name: string; seen: number; secret: string }>;
}

export class FakeHub {
  readonly requests: HubRequest[] = [];
  readonly rooms = new Map<string, FakeRoom>();
  readonly signals: (StoredSignal & { room: string })[] = [];
  readonly bus: { room: string; id: number; from: string; payload: unknown }[] = [];
  private nextSig = 0;
  private nextBus = 0;
  private nextSecret = 0;
  /** Replies to polls held back until `release` (the hub has answered; the reply is on its way). */
  private held: (() => void)[] | null = null;
  intercept: (request: HubRequest) => Interception = () => undefined;

  constructor(private readonly clock: FakeClock) {}

  hold(): void {
    this.held ??= [];
  }

  release(): void {
    const held = this.held ?? [];
    this.held = null;
    for (const go of held) go();
  }

  polls(peer: string): HubRequest[] {
    return this.requests.filter((request) => request.method === 'GET' && request.peer === peer);
  }

  posts(op: string, peer?: string): HubRequest[] {
    return this.requests.filter((r) => r.method === 'POST' && r.op === op && (peer === undefined || r.peer === peer));
  }

  /** Stores a signal as if `from` had posted it. */
  addSignal(room: string, from: string, to: string, kind: string, payload: unknown): void {
    this.signals.push({ room, id: ++this.nextSig, from, kind, payload, To: to });
  }

  /** Enters `peer` into `room` as the hub's "join" does; its secret, or an HTTP status. */
  join(room: string, peer: string, name: string, make: boolean): { secret: string; host: string } | number {
    let entry = this.rooms.get(room);
    if (make) {
      if (entry) return 409;
      entry = { host: peer, members: new Map() };
      this.rooms.set(room, entry);
    } else if (!entry) {
      return 404;
    }
    if (entry.members.has(peer)) return 409;
    const secret = `secret-${peer}-${++this.nextSecret}`;
    entry.members.set(peer, { id: peer, name, seen: this.clock.now, secret });
    return { secret, host: entry.host };
  }

  /** Whether `secret` is the one `peer` got on entering `room`. */
  private proves(room: string, peer: string, secret: unknown): boolean {
    return this.rooms.get(room)?.members.get(peer)?.secret === secret;
  }

  async fetch(url: string, init: RequestInit = {}, beacon = false): Promise<MeshResponse> {
    const method = init.method === 'POST' ? 'POST' : 'GET';
    const query = new URL(url, 'http://hub').searchParams;
    const body = method === 'POST' ? (JSON.parse(String(init.body)) as Record<string, unknown>) : {};
    const request: HubRequest = {
      at: this.clock.now,
      method,
      url,
      peer: method === 'GET' ? (query.get('peer') ?? '') : String(body['from'] ?? body['peer'] ?? ''),
      op: String(body['op'] ?? ''),
      body,
      headers: Object.fromEntries(new Headers(init.headers)),
      beacon,
      keepalive: init.keepalive === true,
    };
    this.requests.push(request);
    const intercepted = this.intercept(request);
    if (intercepted === 'network') throw new TypeError('Failed to fetch');
    if (intercepted === 'hang') return new Promise<never>(() => undefined);
    if (intercepted !== undefined) return reply(intercepted, { error: 'intercepted' });
    if (method === 'POST') {
      const [status, answer] = this.post(body);
      return reply(status, answer);
    }
    const authorization = new Headers(init.headers).get('Authorization') ?? '';
    const answer = this.poll(query, authorization.replace(/^Bearer /, ''));
    if (answer === null) return reply(403, { error: 'not in room' });
    if (this.held) await new Promise<void>((go) => this.held?.push(go));
    return reply(200, answer);
  }

  private poll(query: URLSearchParams, secret: string): unknown {
    const room = query.get('room') ?? '';
    const peer = query.get('peer') ?? '';
    const since = Number(query.get('since') ?? 0);
    const busSince = Number(query.get('busSince') ?? 0);
    for (const [name, entry] of this.rooms) {
      for (const [id, member] of entry.members) if (member.seen < this.clock.now - 30_000) entry.members.delete(id);
      if (entry.members.size === 0) this.rooms.delete(name);
    }
    const entry = this.rooms.get(room);
    const self = entry?.members.get(peer);
    if (!entry || !self || self.secret !== secret) return null;
    self.seen = this.clock.now;
    self.name = query.get('name') ?? '';
    return {
      bus: this.bus
        .filter((m) => m.room === room && m.from !== peer && m.id > busSince)
        .map(({ id, from, payload }) => ({ id, from, payload })),
      host: entry.host,
      peers: [...entry.members.values()].map(({ id, name }) => ({ id, name, Seen: '2025-01-01T00:00:00Z' })),
      signals: this.signals
        .filter((s) => s.room === room && s.To === peer && s.id > since)
        .map(({ id, from, kind, payload, To }) => ({ id, from, kind, payload, To })),
    };
  }

  private post(body: Record<string, unknown>): [number, unknown] {
    const text = (key: string): string => (typeof body[key] === 'string' ? (body[key] as string) : '');
    const op = body['op'];
    if (op === 'join') {
      const entered = this.join(text('room'), text('peer'), text('name'), body['make'] === true);
      return typeof entered === 'number' ? [entered, { error: 'refused' }] : [200, entered];
    }
    const self = op === 'leave' ? text('peer') : text('from');
    if (!this.proves(text('room'), self, body['secret'])) return [403, { error: 'not in room' }];
    if (op === 'signal') {
      if (!this.rooms.get(text('room'))?.members.has(text('to'))) return [404, { error: 'no such peer' }];
      this.addSignal(text('room'), self, text('to'), text('kind'), body['payload'] ?? null);
    } else if (op === 'bus') {
      this.bus.push({ room: text('room'), id: ++this.nextBus, from: self, payload: body['payload'] ?? null });
    } else if (op === 'leave') {
      this.rooms.get(text('room'))?.members.delete(self);
    }
    return [200, { ok: true }];
  }
}

function reply(status: number, body: unknown): MeshResponse {
  return { ok: status >= 200 && status < 300, status, json: async () => body };
}

export class FakeChannel implements MeshChannel {
  readyState: RTCDataChannelState = 'connecting';
  bufferedAmount = 0;
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  /** The other end, once connected. */
  peer: FakeChannel | null = null;
  readonly sent: string[] = [];
  /** Makes `send` throw, as a browser does on a full or closing channel. */
  failSend = false;
  /** Loses every frame sent (as an unreliable channel may). */
  lose = false;
  /** How a sent frame travels to the other end. */
  deliver: (run: () => void) => void = queueMicrotask;

  constructor(
    readonly label: string,
    readonly options: RTCDataChannelInit,
  ) {}

  send(data: string): void {
    if (this.readyState !== 'open' || this.failSend) throw new Error('InvalidStateError');
    this.sent.push(data);
    const peer = this.peer;
    if (!peer || this.lose) return;
    this.deliver(() => {
      if (peer.readyState === 'open') peer.onmessage?.({ data });
    });
  }

  open(): void {
    this.readyState = 'open';
    this.onopen?.({});
  }

  /** The frames sent, parsed. */
  frames(): unknown[] {
    return this.sent.map((text) => JSON.parse(text) as unknown);
  }
}

type Description = { type: RTCSdpType; sdp: string };

export class FakePeerConnection implements MeshPeerConnection {
  connectionState: RTCPeerConnectionState = 'new';
  signalingState: RTCSignalingState = 'stable';
  localDescription: Description | null = null;
  remoteDescription: Description | null = null;
  onicecandidate: ((event: { candidate: MeshCandidate | null }) => void) | null = null;
  onconnectionstatechange: ((event: unknown) => void) | null = null;
  onnegotiationneeded: ((event: unknown) => void) | null = null;
  ondatachannel: ((event: { channel: MeshChannel }) => void) | null = null;
  readonly channels: FakeChannel[] = [];
  readonly added: RTCIceCandidateInit[] = [];
  /** Calls made, in order: "createDataChannel state", "setRemote offer", "addIce <candidate>", … */
  readonly log: string[] = [];
  /** Makes setRemoteDescription reject a description. */
  rejectRemote: (description: RTCSessionDescriptionInit) => boolean = () => false;
  rejectCandidates = false;
  stats = new Map<string, Record<string, unknown>>([
    ['pair-1', { type: 'candidate-pair', nominated: true, localCandidateId: 'local-1' }],
    ['local-1', { type: 'local-candidate', candidateType: 'host' }],
  ]);
  private offers = 0;
  private gathered = false;

  constructor(
    readonly id: number,
    readonly config: RTCConfiguration,
    readonly createdAt: number,
    readonly owner: string,
    private readonly rtc: FakeRtc,
  ) {}

  get closed(): boolean {
    return this.connectionState === 'closed';
  }

  createDataChannel(label: string, options: RTCDataChannelInit): FakeChannel {
    this.log.push(`createDataChannel ${label}`);
    const channel = new FakeChannel(label, options);
    this.channels.push(channel);
    if (this.channels.length === 1) this.negotiationNeeded();
    return channel;
  }

  /** Fires "negotiationneeded" soon, as a browser does, unless a negotiation is under way then. */
  negotiationNeeded(): void {
    this.rtc.task(() => {
      if (!this.closed && this.signalingState === 'stable') this.onnegotiationneeded?.({});
    });
  }

  async setLocalDescription(): Promise<void> {
    if (this.closed) throw new Error('InvalidStateError: closed');
    if (this.signalingState === 'have-remote-offer') {
      this.localDescription = { type: 'answer', sdp: `pc:${this.id} answer` };
      this.signalingState = 'stable';
    } else {
      this.offers += 1;
      this.localDescription = { type: 'offer', sdp: `pc:${this.id} offer ${this.offers}` };
      this.signalingState = 'have-local-offer';
    }
    this.log.push(`setLocal ${this.localDescription.type}`);
    this.gather();
    this.rtc.settle(this);
  }

  async setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void> {
    if (this.closed) throw new Error('InvalidStateError: closed');
    if (this.rejectRemote(description)) throw new Error('OperationError: cannot apply');
    const sdp = String(description.sdp);
    if (description.type === 'offer') {
      if (this.signalingState === 'have-local-offer') this.localDescription = null; // implicit rollback
      this.signalingState = 'have-remote-offer';
    } else if (description.type === 'answer') {
      if (this.signalingState !== 'have-local-offer') throw new Error('InvalidStateError: no offer');
      this.signalingState = 'stable';
    }
    this.remoteDescription = { type: description.type as RTCSdpType, sdp };
    this.log.push(`setRemote ${description.type} ${sdp}`);
    this.rtc.settle(this);
  }

  async addIceCandidate(candidate: RTCIceCandidateInit): Promise<void> {
    if (this.closed) throw new Error('InvalidStateError: closed');
    if (!this.remoteDescription) throw new Error('InvalidStateError: no remote description');
    if (this.rejectCandidates) throw new Error('OperationError: bad candidate');
    this.added.push(candidate);
    this.log.push(`addIce ${candidate.candidate}`);
  }

  restartIce(): void {
    this.log.push('restartIce');
    this.negotiationNeeded();
  }

  async getStats(): Promise<MeshStats> {
    return this.stats;
  }

  close(): void {
    this.connectionState = 'closed';
    this.signalingState = 'closed';
    for (const channel of this.channels) channel.readyState = 'closed';
    this.log.push('close');
  }

  /** Moves to a connection state and fires the event, as the browser does. */
  setConnectionState(state: RTCPeerConnectionState): void {
    this.connectionState = state;
    this.onconnectionstatechange?.({});
  }

  /** The connection whose description this one holds as remote. */
  remotePc(): FakePeerConnection | undefined {
    const id = /^pc:(\d+)/.exec(this.remoteDescription?.sdp ?? '')?.[1];
    return id === undefined ? undefined : this.rtc.pcs[Number(id) - 1];
  }

  /** Two host candidates after the first local description, then the end of candidates. */
  private gather(): void {
    if (this.gathered) return;
    this.gathered = true;
    this.rtc.task(() => {
      for (const n of [1, 2]) {
        if (this.closed) return;
        const candidate = `candidate:${this.id}${n} 1 udp 2122260223 127.0.0.1 ${5000 + n} typ host`;
        const usernameFragment = `u${this.id}`;
        this.onicecandidate?.({ candidate: { candidate, sdpMid: '0', sdpMLineIndex: 0, usernameFragment } });
      }
      this.onicecandidate?.({ candidate: null });
    });
  }
}

/** Every fake connection made, and the rule that connects two of them. */
export class FakeRtc {
  readonly pcs: FakePeerConnection[] = [];
  autoConnect = true;
  /** One-way delay of data-channel frames, in virtual ms. */
  latencyMs = 0;

  constructor(private readonly clock: FakeClock) {}

  /** Runs `run` as a browser task: after every pending promise job. */
  task(run: () => void): void {
    this.clock.setTimeout(run, 0);
  }

  /** Sets up every connection made from now on. */
  onCreate: (pc: FakePeerConnection) => void = () => undefined;

  create(config: RTCConfiguration, owner: string): FakePeerConnection {
    const pc = new FakePeerConnection(this.pcs.length + 1, config, this.clock.now, owner, this);
    this.pcs.push(pc);
    this.onCreate(pc);
    return pc;
  }

  /** Connects `pc` to its remote when both hold each other's descriptions, stable. */
  settle(pc: FakePeerConnection): void {
    if (!this.autoConnect) return;
    const other = pc.remotePc();
    if (!other || other.remotePc() !== pc || pc.connectionState === 'connected') return;
    if (pc.signalingState !== 'stable' || other.signalingState !== 'stable') return;
    queueMicrotask(() => {
      if (pc.closed || other.closed || pc.connectionState === 'connected') return;
      for (const side of [pc, other]) side.setConnectionState('connecting');
      for (const side of [pc, other]) side.setConnectionState('connected');
      const opened: FakeChannel[] = [];
      for (const [from, to] of [
        [pc, other],
        [other, pc],
      ] as const) {
        for (const channel of [...from.channels]) {
          if (channel.peer) continue;
          const mirror = new FakeChannel(channel.label, channel.options);
          to.channels.push(mirror);
          channel.peer = mirror;
          mirror.peer = channel;
          channel.deliver = mirror.deliver = (run) =>
            this.latencyMs > 0 ? void this.clock.setTimeout(run, this.latencyMs) : queueMicrotask(run);
          to.ondatachannel?.({ channel: mirror });
          opened.push(channel, mirror);
        }
      }
      for (const channel of opened) channel.open();
    });
  }
}

export interface MeshProbe {
  mesh: PeerMesh;
  platform: MeshPlatform;
  rosters: RosterEntry[][];
  /** The room's maker as each roster named it. */
  hosts: string[];
  /** What the hub refused, as the mesh reported it. */
  refusals: string[];
  reports: PeerInfo[][];
  messages: [string, unknown, ChannelLabel][];
  bus: [string, unknown][];
  warnings: unknown[][];
  /** The fake connection of the current link to `id`. */
  pc(id: string): FakePeerConnection;
}

/** One fake world: clock, hub and connections shared by every mesh made in it. */
export class FakeNet {
  readonly clock = new FakeClock();
  readonly hub = new FakeHub(this.clock);
  readonly rtc = new FakeRtc(this.clock);
  room = 'bv12345';
  /** A mesh has been made to make the room. */
  private maker = false;
  /** What `sendBeacon` answers; null leaves it out of the platform. */
  beacon: boolean | null = true;
  /** The platforms' `sendFrame` from now on; null leaves it out. */
  sendFrame: ((channel: MeshChannel, frame: string) => void) | null = null;

  platform(owner: string, warnings: unknown[][]): MeshPlatform {
    const { clock, hub, rtc } = this;
    return {
      iceServers: [],
      createPeerConnection: (config) => rtc.create(config, owner),
      fetch: (url, init) => hub.fetch(url, init),
      setTimeout: (run, ms) => clock.setTimeout(run, ms),
      clearTimeout: (timer) => clock.clear(timer),
      setInterval: (run, ms) => clock.setInterval(run, ms),
      clearInterval: (timer) => clock.clear(timer),
      now: () => clock.now,
      hiResNow: () => clock.now + 0.25,
      sendBeacon:
        this.beacon === null
          ? null
          : (url, body) => {
              if (!this.beacon) return false;
              void hub.fetch(url, { method: 'POST', body }, true);
              return true;
            },
      warn: (...parts) => warnings.push(parts),
      ...(this.sendFrame ? { sendFrame: this.sendFrame } : {}),
    };
  }

  /**
   * A mesh for `selfId`. It makes the room when told, or by default when the room is not there
   * and no earlier mesh of this world is to make it.
   */
  mesh(selfId: string, name = '', makeRoom = !this.hub.rooms.has(this.room) && !this.maker): MeshProbe {
    this.maker ||= makeRoom;
    const rosters: RosterEntry[][] = [];
    const hosts: string[] = [];
    const refusals: string[] = [];
    const reports: PeerInfo[][] = [];
    const messages: [string, unknown, ChannelLabel][] = [];
    const bus: [string, unknown][] = [];
    const warnings: unknown[][] = [];
    const platform = this.platform(selfId, warnings);
    const mesh = new PeerMesh(
      {
        room: this.room,
        selfId,
        name,
        makeRoom,
        onRoster: (peers, host) => {
          rosters.push(peers);
          hosts.push(host);
        },
        onRefused: (reason) => refusals.push(reason),
        onPeersChanged: (peers) => reports.push(peers),
        // Each message is recorded as the value its text holds.
        onMessage: (from, message, channel) => messages.push([from, JSON.parse(message), channel]),
        onBus: (from, message) => bus.push([from, JSON.parse(message)]),
      },
      platform,
    );
    const pc = (id: string): FakePeerConnection => {
      const link = mesh.peers.get(id);
      if (!link) throw new Error(`${selfId} has no link to ${id}`);
      return link.pc as FakePeerConnection;
    };
    return { mesh, platform, rosters, hosts, refusals, reports, messages, bus, warnings, pc };
  }
}
