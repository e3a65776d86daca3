// The hub client of the peer mesh: everything the mesh says to the host's hub at "/api/rtc".
// It enters the room ("join"; the host's page makes it) and keeps the secret that only this page
// holds, which every later poll, signal, relay and leave carries; the hub names the sender itself.
// A guest whose room is not there yet asks again every `joinRetryMs` (the hub counts wrong codes
// against the asker); a refusal that asking again cannot mend (the code is taken, the room is
// full) is reported once. A poll the hub no longer knows (it restarted, or this page went quiet
// too long) enters afresh. A poll hands back what is new since the last one: the roster, the
// signals addressed to this page and the room's bus, which is heard from the first answered poll
// on (what was relayed before then belongs to earlier visits: a reloaded page rejoining its room
// would hear an old "go" or "bye"). Signals to one peer leave in order, each tried three times;
// a request still unanswered after `hubAnswerMs` is given up like a failed one. A peer the hub
// says is not in the room (it left, or went quiet) gets no retry and no further signal until a
// roster lists it again. The mesh
// (peer-mesh.ts) decides when to poll and what to signal; this class holds no links.
import type { MeshPlatform, MeshResponse } from './mesh-platform';

export const hubPath = '/api/rtc';
export const signalRetryMs: readonly number[] = [250, 750]; // ms waits between the 3 post attempts
export const hubAnswerMs = 5000; // ms after which a hub request still unanswered is given up
export const joinRetryMs = 2500; // ms between attempts to enter a room that is not there (yet)

/** One entry of the hub's roster. */
export interface RosterEntry {
  id: string;
  name: string;
  Seen: string;
}

export interface HubClientOptions {
  room: string;
  selfId: string;
  name: string;
  /** This page makes the room (the host) rather than entering one that exists. */
  makeRoom: boolean;
  /** The hub refused to let this page in, for a reason asking again will not mend. */
  onRefused?(reason: string): void;
}

export interface HubSignal {
  id: number;
  from: string;
  kind: string;
  payload: unknown;
}

export interface HubBusMessage {
  id: number;
  from: string;
  payload: unknown;
}

interface PollReply {
  host: string;
  peers: RosterEntry[];
  signals: HubSignal[];
  bus: HubBusMessage[];
}

export const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const list = (value: unknown): Record<string, unknown>[] => (Array.isArray(value) ? value.filter(isObject) : []);

/** The hub's poll reply, with malformed entries dropped; null when it is no poll reply at all. */
function readPollReply(body: unknown): PollReply | null {
  if (!isObject(body) || !Array.isArray(body['peers'])) return null;
  const text = (value: unknown): string => (typeof value === 'string' ? value : '');
  return {
    host: text(body['host']),
    peers: list(body['peers'])
      .filter((peer) => typeof peer['id'] === 'string')
      .map((peer) => ({ id: text(peer['id']), name: text(peer['name']), Seen: text(peer['Seen']) })),
    signals: list(body['signals'])
      .filter((s) => typeof s['id'] === 'number' && typeof s['from'] === 'string')
      .map((s) => ({ id: s['id'] as number, from: text(s['from']), kind: text(s['kind']), payload: s['payload'] })),
    bus: list(body['bus'])
      .filter((m) => typeof m['id'] === 'number' && typeof m['from'] === 'string')
      .map((m) => ({ id: m['id'] as number, from: text(m['from']), payload: m['payload'] })),
  };
}

/** What a poll brought that this page has not had yet. */
export interface HubNews {
  host: string;
  peers: RosterEntry[];
  signals: HubSignal[];
  bus: HubBusMessage[];
}

export class HubClient {
  /** The last signal and bus message taken. */
  private cursor = 0;
  private busCursor = 0;
  /** A poll has been answered: from then on the bus is delivered. */
  private heardHub = false;
  private readonly signalQueues = new Map<string, Promise<void>>();
  /** Peers the hub said are not in the room, signalled no more until a roster lists them. */
  private readonly absent = new Set<string>();
  /** What the hub gave this page when it entered the room; null until then. */
  private secret: string | null = null;
  /** No attempt to enter the room before this (wall-clock ms). */
  private nextJoinAt = 0;
  /** The last refusal reported, so that each is reported once. */
  private refusal = '';
  private closed = false;

  constructor(
    private readonly opts: HubClientOptions,
    private readonly platform: MeshPlatform,
  ) {}

  /** Enters the room if need be, then polls: what is new, or null (not in, or no answer). */
  async poll(): Promise<HubNews | null> {
    if (this.secret === null) {
      await this.enter();
      if (this.secret === null || this.closed) return null;
    }
    const { room, selfId, name } = this.opts;
    const query = new URLSearchParams({
      room,
      peer: selfId,
      name,
      since: String(this.cursor),
      busSince: String(this.busCursor),
    });
    const secret = this.secret;
    let reply: PollReply | null;
    try {
      reply = await this.answered(async (signal) => {
        const headers = { Authorization: `Bearer ${secret}` };
        const response = await this.platform.fetch(`${hubPath}?${query}`, { signal, headers });
        // The hub no longer knows this page: it enters again at the next poll.
        if (response.status === 403 && this.secret === secret) this.secret = null;
        return response.ok ? readPollReply(await response.json()) : null;
      });
    } catch {
      return null; // retried on the normal schedule
    }
    if (this.closed || !reply) return null;
    for (const peer of reply.peers) this.absent.delete(peer.id);
    if (!this.heardHub) {
      // The bus so far was relayed before this mesh existed: step over it, unheard.
      this.heardHub = true;
      for (const message of reply.bus) this.busCursor = Math.max(this.busCursor, message.id);
    }
    // An early poll may overlap another one and bring the same signals: each is taken once.
    const signals = reply.signals.filter((signal) => {
      if (signal.id <= this.cursor) return false;
      this.cursor = signal.id;
      return true;
    });
    const bus = reply.bus.filter((message) => {
      if (message.id <= this.busCursor) return false;
      this.busCursor = message.id;
      return true;
    });
    return { host: reply.host, peers: reply.peers, signals, bus };
  }

  /**
   * Through the room's bus, fire and forget; a game message's text goes in as it is (the hub
   * keeps a payload verbatim). `unloading` sends it as a keep-alive request, which outlives the
   * page. Nothing goes before this page is in the room: there is nobody to reach.
   */
  relay(message: string, unloading: boolean): void {
    if (this.secret === null) return;
    const { room, selfId } = this.opts;
    const head = JSON.stringify({ op: 'bus', room, from: selfId, secret: this.secret });
    const body = `${head.slice(0, -1)},"payload":${message}}`;
    this.post(body, unloading).catch(() => undefined);
  }

  /** Leaves the room, unload-proof; nothing is sent after. */
  leave(): void {
    if (this.closed) return;
    this.closed = true;
    if (this.secret === null) return; // never in the room
    const body = JSON.stringify({ op: 'leave', room: this.opts.room, peer: this.opts.selfId, secret: this.secret });
    try {
      if (this.platform.sendBeacon?.(hubPath, body)) return;
    } catch {
      // fall back to a keep-alive request
    }
    this.platform
      .fetch(hubPath, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body, keepalive: true })
      .catch(() => undefined);
  }

  /** Enters the room: the secret for every later request, or a reason to wait or give up. */
  private async enter(): Promise<void> {
    const now = this.platform.now();
    if (now < this.nextJoinAt) return;
    this.nextJoinAt = now + joinRetryMs;
    const { room, selfId, name, makeRoom } = this.opts;
    const body = JSON.stringify({ op: 'join', room, peer: selfId, name, make: makeRoom });
    let answer: { status: number; body: unknown };
    try {
      answer = await this.answered(async (signal) => {
        const response = await this.post(body, false, signal);
        let parsed: unknown = null;
        try {
          parsed = await response.json();
        } catch {
          // an error reply is plain text
        }
        return { status: response.status, body: parsed };
      });
    } catch {
      return; // asked again after joinRetryMs
    }
    if (this.closed) return;
    const reply = isObject(answer.body) ? answer.body : {};
    if (answer.status === 200 && typeof reply['secret'] === 'string') {
      this.secret = reply['secret'];
      this.refusal = '';
      return;
    }
    // A room not there yet may come (a guest ahead of its host); a busy hub may clear up. What
    // else the hub refuses stays so.
    if (answer.status === 404 || answer.status === 429 || answer.status >= 500) return;
    const reason = answer.status === 409 ? 'taken-or-full' : `refused ${answer.status}`;
    if (reason === this.refusal) return;
    this.refusal = reason;
    this.platform.warn(`[p2p] the hub refused to let this page into ${room}: HTTP ${answer.status}`);
    this.opts.onRefused?.(reason);
  }

  /** Posts a signal behind every earlier one to the same peer, each tried up to three times. */
  signal(to: string, kind: string, payload: unknown): void {
    if (this.absent.has(to)) return;
    const previous = this.signalQueues.get(to) ?? Promise.resolve();
    this.signalQueues.set(
      to,
      previous.then(() => this.postSignal(to, kind, payload)),
    );
  }

  private async postSignal(to: string, kind: string, payload: unknown): Promise<void> {
    const { room, selfId } = this.opts;
    const body = JSON.stringify({ op: 'signal', room, from: selfId, to, kind, payload, secret: this.secret });
    let failure: unknown;
    for (let attempt = 0; attempt <= signalRetryMs.length; attempt += 1) {
      if (attempt > 0) await this.wait(signalRetryMs[attempt - 1] as number);
      if (this.closed || this.absent.has(to)) return;
      try {
        const response = await this.answered((signal) => this.post(body, false, signal));
        if (response.ok) return;
        if (response.status === 404) {
          this.absent.add(to); // no such peer: asking again cannot reach it
          return;
        }
        failure = new Error(`HTTP ${response.status}`);
      } catch (error) {
        failure = error;
      }
      if (this.closed) return;
    }
    this.platform.warn(`[p2p] signal ${kind} to ${to} failed after retries`, failure);
  }

  private post(body: string, keepalive = false, signal: AbortSignal | null = null): Promise<MeshResponse> {
    const headers = { 'Content-Type': 'application/json' };
    const init: RequestInit = { method: 'POST', headers, body, ...(keepalive ? { keepalive } : {}) };
    return this.platform.fetch(hubPath, signal ? { ...init, signal } : init);
  }

  /**
   * A hub request that fails when no answer has come within `hubAnswerMs`. A request can hang
   * (a lost connection that no error reports): left waiting, it would stop this page's polls,
   * or every later signal to one peer, for good.
   */
  private answered<T>(request: (signal: AbortSignal | null) => Promise<T>): Promise<T> {
    const abort = typeof AbortController === 'function' ? new AbortController() : null;
    let timer: unknown = null;
    const late = new Promise<never>((_, fail) => {
      timer = this.platform.setTimeout(() => {
        abort?.abort();
        fail(new Error('the hub did not answer'));
      }, hubAnswerMs);
    });
    return Promise.race([request(abort?.signal ?? null), late]).finally(() => this.platform.clearTimeout(timer));
  }

  private wait(ms: number): Promise<void> {
    return new Promise((done) => this.platform.setTimeout(done, ms));
  }
}
