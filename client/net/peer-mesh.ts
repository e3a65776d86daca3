// The peer mesh: one WebRTC connection with two data channels from this browser to every other
// browser of an online room, found and negotiated through the host's hub at "/api/rtc".
//
// Everything said to the hub goes through its client (hub-client.ts): entering the room with the
// secret that proves this page, polls, ordered signals with retries, the relay and the leave.
// The hub also says which peer made the room: that is the room's host, whatever its id.
//
// The session layer makes one mesh per online session, calls `join` once and `close` once. In
// between the mesh polls the hub (every 80 ms while some peer has no direct `state` channel, every
// 2 s once every peer has one, every 250 ms for a minute after a peer left the roster, as a
// player whose page dropped comes back), which gives it the room's roster, the signals addressed to it and
// the room's bus. Every roster entry gets a `PeerLink` (peer-link.ts); of each pair the peer with the greater id is the
// initiator, which makes both channels and sends the first offer ("h…" hosts thus offer to "g…"
// guests). Offers that cross are settled the usual polite/impolite way: the smaller id yields.
// A 2-s timer pings every open `state` channel and then runs the watchdog, which rebuilds a link
// that has made no progress for 10 s (at most three times; the other side answers the rebuilt
// link's offer from a fresh connection of its own) and then gives up on it; a link that
// drops to "disconnected" is first left 4 s to recover by itself, as ICE links often do.
// A browser that cannot make peer connections at all still takes part: its links stay "failed"
// (unconnected-peer.ts) and its mesh keeps polling fast, so the relay carries everything.
// How each connected link goes (its selected candidate pair: direct, or through which TURN
// server) is read from the connection's statistics when it connects and at every ping period,
// so the connection line follows ICE when it moves a link to another pair. Candidates are
// gathered at the offer, not pooled ahead: one TURN allocation per link.
//
// Three ways to send: `broadcast` (unordered `state` channels, newest frame only), `send` (ordered
// `reliable` channels, small queue) and `relay` (the hub's bus). The mesh never looks inside game
// messages: they come and go as their JSON text, which is written into a frame's fixed envelope
// ({"t":"d","d":…}) and cut out of it on arrival, unparsed. It reports no errors upward: the
// session judges the links from `onPeersChanged`, `onRoster`, `hasOpen` and `isDirect`.
// Everything runs on the page's one event loop; every asynchronous step checks `closed` when it
// resumes, so nothing acts after `close`.
import {
  browserMeshPlatform,
  type MeshChannel,
  type MeshPeerConnection,
  type MeshPlatform,
} from './mesh-platform';
import { HubClient, isObject, type RosterEntry } from './hub-client';
import {
  candidatePayload,
  frameOf,
  messageOf,
  selectedPair,
  turnServerOf,
  type ChannelLabel,
  type PeerInfo,
  type PeerLink,
} from './peer-link';
import { UnconnectedPeer } from './unconnected-peer';

// Timing.
export const fastPollMs = 80; // ms between hub polls while some peer has no direct `state` channel
export const slowPollMs = 2000; // ms between hub polls while every peer has one
// A page that reloads or reopens its link comes back as a new peer within seconds; the others
// link it (and the host gives its seat back) only once a poll lists it.
export const returnPollMs = 250; // ms between polls while a peer that left may come back
export const returnWatchMs = 60_000; // ms after a peer left the roster that returns are watched for
export const pingEveryMs = 2000; // ms period of the ping-and-watchdog timer
export const pingReplaceMs = 2 * pingEveryMs; // ms after which an unanswered ping may be replaced
export const stallMs = 10000; // ms without progress after which the watchdog intervenes
export const maxRecoveries = 3; // watchdog interventions per peer before it is marked terminal
export const disconnectGraceMs = 4000; // ms a "disconnected" link is left to recover before a rebuild

// Connections and channels.
// No candidates are gathered ahead of need: a pool gathers a set per pooled session, and each
// set holds its own TURN allocation (authenticated, counted and billed by hosted TURN services)
// of which the connection keeps one. Gathered at the offer, a link makes one allocation per
// TURN server and network.
export const iceCandidatePoolSize = 0;
export const stateBufferLimit = 8192; // bytes buffered on a `state` channel above which frames are skipped
export const maxQueuedReliable = 16; // `reliable` frames kept per peer while its channel is closed

export interface PeerMeshOptions {
  room: string;
  selfId: string;
  name: string;
  /** This page makes the room (the host) rather than entering one that exists. */
  makeRoom: boolean;
  /** The hub's peer list after every poll (this peer included), and the id of the room's maker. */
  onRoster(peers: RosterEntry[], host: string): void;
  /** The hub refused to let this page in, for a reason asking again will not mend. */
  onRefused?(reason: string): void;
  /** The peer records, whenever one of them changed. */
  onPeersChanged(peers: PeerInfo[]): void;
  /** A game message's JSON text from a peer's data channel. */
  onMessage(from: string, message: string, channel: ChannelLabel): void;
  /** A game message's JSON text relayed by the hub's bus. */
  onBus(from: string, message: string): void;
}

export class PeerMesh {
  readonly peers = new Map<string, PeerLink>();
  private pollTimer: unknown = null;
  private pingTimer: unknown = null;
  private closed = false;
  private lastPeersFingerprint = '';
  /** Until then (platform ms) a peer that left may come back: polls come sooner. */
  private watchReturnsUntil = -Infinity;
  /** This browser refused a peer connection, and the page has been told. */
  private warnedUnconnectable = false;
  private readonly hub: HubClient;

  constructor(
    readonly opts: PeerMeshOptions,
    private readonly platform: MeshPlatform = browserMeshPlatform(),
  ) {
    this.hub = new HubClient(opts, platform);
  }

  /** Polls once, then keeps polling and starts the ping-and-watchdog timer. */
  async join(): Promise<void> {
    try {
      await this.poll();
    } finally {
      if (!this.closed) {
        this.schedulePoll(this.pollDelay());
        this.pingTimer = this.platform.setInterval(() => {
          this.pingAll();
          this.watchdog();
        }, pingEveryMs);
      }
    }
  }

  /** Ends the mesh: stops the timers, closes every connection and tells the hub, unload-proof. */
  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.platform.clearTimeout(this.pollTimer);
    this.platform.clearInterval(this.pingTimer);
    this.pollTimer = null;
    this.pingTimer = null;
    for (const link of this.peers.values()) this.closeLink(link);
    this.peers.clear();
    this.hub.leave();
  }

  /**
   * Best effort to every peer (or to the peers listed in `to`) on its `state` channel; a peer
   * whose channel is closed keeps the newest frame.
   */
  broadcast(message: string, to?: readonly string[]): void {
    const frame = frameOf(message);
    for (const [id, link] of this.peers) {
      if (to && !to.includes(id)) continue;
      const channel = link.state;
      if (channel?.readyState === 'open') {
        if (channel.bufferedAmount > stateBufferLimit) continue;
        try {
          this.sendOn(channel, frame);
        } catch {
          // a lost state frame is replaced by the next one
        }
      } else {
        link.queuedState = [frame];
      }
    }
  }

  /** In order to every peer on its `reliable` channel, queued (newest 16) while it is not open. */
  send(message: string): void {
    const frame = frameOf(message);
    for (const link of this.peers.values()) {
      const channel = link.reliable;
      if (channel?.readyState === 'open') {
        try {
          this.sendOn(channel, frame);
          continue;
        } catch {
          // kept for the channel's next opening, under the same cap
        }
      }
      link.queuedReliable.push(frame);
      if (link.queuedReliable.length > maxQueuedReliable) link.queuedReliable.shift();
    }
  }

  /**
   * Through the hub's room bus, for when no direct path exists; fire and forget. `unloading`
   * sends it as a keep-alive request, which outlives the page (kept for its last words: the
   * browser caps how much such requests may carry).
   */
  relay(message: string, unloading = false): void {
    this.hub.relay(message, unloading);
  }

  hasOpen(label: ChannelLabel): boolean {
    for (const link of this.peers.values()) {
      if (link[label]?.readyState === 'open') return true;
    }
    return false;
  }

  /**
   * Whether frames reach `id` straight over its link: its `state` channel is open and the
   * connection has not dropped (a channel still reads "open" for a while after its connection
   * went "disconnected" or "failed").
   */
  isDirect(id: string): boolean {
    const link = this.peers.get(id);
    if (link?.state?.readyState !== 'open') return false;
    const state = link.pc.connectionState;
    return state !== 'disconnected' && state !== 'failed' && state !== 'closed';
  }

  /** The peers that `isDirect`, in link order. */
  directPeers(): string[] {
    return [...this.peers.keys()].filter((id) => this.isDirect(id));
  }

  peerList(): PeerInfo[] {
    return [...this.peers.values()].map((link) => ({ ...link.info }));
  }

  // Polling.

  /** Slow only while every peer has a direct path: the relay is read from the hub's polls. */
  private pollDelay(): number {
    const links = [...this.peers.keys()];
    if (links.length === 0 || !links.every((id) => this.isDirect(id))) return fastPollMs;
    return this.platform.now() < this.watchReturnsUntil ? returnPollMs : slowPollMs;
  }

  /** Replaces the pending poll by one `ms` from now; after it, the next follows the schedule. */
  private schedulePoll(ms: number): void {
    if (this.closed) return;
    this.platform.clearTimeout(this.pollTimer);
    this.pollTimer = this.platform.setTimeout(() => {
      this.pollTimer = null;
      void this.poll().finally(() => {
        if (!this.closed) this.schedulePoll(this.pollDelay());
      });
    }, ms);
  }

  /** One poll: the roster's links, its report, then the signals and the bus, in order. */
  private async poll(): Promise<void> {
    const news = await this.hub.poll();
    if (this.closed || !news) return;
    this.reconcile(news.peers);
    this.opts.onRoster(news.peers, news.host);
    const rosterIds = new Set(news.peers.map((peer) => peer.id));
    for (const signal of news.signals) {
      if (this.closed) return;
      await this.onSignal(signal.from, signal.kind, signal.payload, rosterIds);
    }
    for (const message of news.bus) {
      if (this.closed) return;
      const text = JSON.stringify(message.payload);
      if (text !== undefined) this.opts.onBus(message.from, text);
    }
  }

  /** Links every roster peer, closes the links of peers the roster no longer lists. */
  private reconcile(roster: RosterEntry[]): void {
    const { selfId } = this.opts;
    const listed = new Set<string>();
    for (const entry of roster) {
      if (entry.id === selfId) continue;
      listed.add(entry.id);
      const link = this.peers.get(entry.id);
      if (!link) {
        this.connectTo(entry.id, entry.name, selfId > entry.id);
        continue;
      }
      link.info.name = entry.name;
      if (link.restartOnRoster) {
        link.restartOnRoster = false;
        if (link.pc.connectionState === 'failed') link.pc.restartIce();
      }
    }
    for (const [id, link] of this.peers) {
      if (listed.has(id)) continue;
      this.closeLink(link);
      this.peers.delete(id);
      this.watchReturnsUntil = this.platform.now() + returnWatchMs;
    }
    this.emitPeers();
  }

  // Links.

  private connectTo(id: string, name: string, initiator: boolean): PeerLink | null {
    if (this.closed) return null;
    const pc = this.newPeerConnection();
    const link: PeerLink = {
      pc,
      state: null,
      reliable: null,
      makingOffer: false,
      ignoreOffer: false,
      pendingCandidates: [],
      lastProgressAt: this.platform.now(),
      recoveryAttempts: 0,
      terminal: false,
      recreatedForOffer: false,
      restartOnRoster: false,
      queuedState: [],
      queuedReliable: [],
      pingSentAt: null,
      info: { id, name, connectionState: pc.connectionState, candidateType: null, turnServer: null, rttMs: null },
    };
    this.peers.set(id, link);

    pc.onicecandidate = (event) => {
      if (this.closed || !event.candidate?.candidate) return; // end of candidates sends nothing
      this.hub.signal(id, 'ice', candidatePayload(event.candidate));
    };
    pc.onconnectionstatechange = () => {
      if (this.closed) return;
      const state = pc.connectionState;
      link.info.connectionState = state;
      this.noteProgress(link, state, this.platform.now());
      if (state === 'connected') {
        link.recoveryAttempts = 0;
        link.terminal = false;
        void this.readSelectedPair(link);
      }
      this.emitPeers();
      // A failed link restarts ICE once the next poll shows its peer still in the room: a peer
      // that left (a closed or reloaded tab) would only be sent offers the hub cannot deliver.
      if (state === 'failed') link.restartOnRoster = true;
      if (state === 'failed' || state === 'disconnected') this.schedulePoll(fastPollMs);
    };
    pc.onnegotiationneeded = async () => {
      if (this.closed) return;
      link.makingOffer = true;
      try {
        await pc.setLocalDescription();
        const offer = pc.localDescription;
        if (!this.closed && offer) this.hub.signal(id, 'offer', { type: offer.type, sdp: offer.sdp });
      } catch {
        // the watchdog's rebuild is the way out of a negotiation that went wrong
      } finally {
        link.makingOffer = false;
      }
    };
    pc.ondatachannel = (event) => {
      if (!this.closed) this.attachChannel(link, event.channel);
    };
    if (initiator) {
      this.attachChannel(link, pc.createDataChannel('state', { ordered: false, maxRetransmits: 0 }));
      this.attachChannel(link, pc.createDataChannel('reliable', { ordered: true }));
    }
    return link;
  }

  /**
   * A new peer connection, or where the browser cannot make one (no WebRTC, or switched off),
   * a link that never connects: the peer is then reached through the relay alone, and the
   * page says so once rather than failing every poll.
   */
  private newPeerConnection(): MeshPeerConnection {
    try {
      const policy = this.platform.iceTransportPolicy;
      return this.platform.createPeerConnection({
        iceServers: this.platform.iceServers,
        iceCandidatePoolSize,
        bundlePolicy: 'max-bundle',
        ...(policy ? { iceTransportPolicy: policy } : {}),
      });
    } catch (error) {
      if (!this.warnedUnconnectable) {
        this.warnedUnconnectable = true;
        this.platform.warn('[p2p] no peer connection can be made here; playing through the host:', error);
      }
      return new UnconnectedPeer();
    }
  }

  /**
   * What a new connection state says about progress. "disconnected" sets the link's progress
   * mark so that the watchdog takes it as stalled `disconnectGraceMs` from now: long enough for
   * ICE to find its way back by itself, short enough not to strand a player for the full stall.
   */
  private noteProgress(link: PeerLink, state: RTCPeerConnectionState, now: number): void {
    if (state === 'connecting' || state === 'connected') link.lastProgressAt = now;
    else if (state === 'disconnected') link.lastProgressAt = now - stallMs + disconnectGraceMs;
  }

  /** Every frame leaves through here, so that a test may impair what this page sends. */
  private sendOn(channel: MeshChannel, frame: string): void {
    const send = this.platform.sendFrame;
    if (send) send(channel, frame);
    else channel.send(frame);
  }

  private closeLink(link: PeerLink): void {
    try {
      link.pc.close();
    } catch {
      // already closed
    }
  }

  private attachChannel(link: PeerLink, channel: MeshChannel): void {
    const label: ChannelLabel = channel.label === 'state' ? 'state' : 'reliable';
    link[label] = channel;
    channel.onopen = () => {
      if (this.closed) return;
      link.lastProgressAt = this.platform.now();
      const queue = label === 'state' ? link.queuedState : link.queuedReliable;
      while (queue.length > 0) {
        const frame = queue.shift() as string;
        try {
          this.sendOn(channel, frame);
        } catch {
          queue.unshift(frame);
          break;
        }
      }
      this.emitPeers();
    };
    channel.onmessage = (event) => {
      if (this.closed || typeof event.data !== 'string') return;
      const message = messageOf(event.data);
      if (message !== null) {
        this.opts.onMessage(link.info.id, message, label);
        return;
      }
      let frame: unknown;
      try {
        frame = JSON.parse(event.data);
      } catch {
        return;
      }
      if (!isObject(frame)) return;
      if (frame['t'] === 'ping') {
        if (link.state?.readyState !== 'open') return;
        try {
          this.sendOn(link.state, JSON.stringify({ t: 'pong' }));
        } catch {
          // the next ping asks again
        }
      } else if (frame['t'] === 'pong') {
        if (link.pingSentAt === null) return;
        link.info.rttMs = Math.round(this.platform.hiResNow() - link.pingSentAt);
        link.pingSentAt = null;
        this.emitPeers();
      } else if (frame['t'] === 'd') {
        // A message frame written another way than ours: its message is taken all the same.
        const text = JSON.stringify(frame['d']);
        if (text !== undefined) this.opts.onMessage(link.info.id, text, label);
      }
    };
  }

  // Signals.

  private async onSignal(from: string, kind: string, payload: unknown, rosterIds: Set<string>): Promise<void> {
    const { selfId } = this.opts;
    // Only another peer of the room may open a link; a signal naming this peer as its sender is
    // nobody's.
    if (this.closed || from === selfId) return;
    let link = this.peers.get(from);
    if (!link) {
      if (!rosterIds.has(from)) return;
      link = this.connectTo(from, '', false) ?? undefined;
      if (!link) return;
    }
    const polite = selfId < from;
    try {
      if (kind === 'offer' || kind === 'answer') {
        if (!isObject(payload) || typeof payload['sdp'] !== 'string') return;
        const description: RTCSessionDescriptionInit = { type: kind, sdp: payload['sdp'] };
        const isOffer = kind === 'offer';
        if (isOffer && link.pc.remoteDescription && link.pc.connectionState === 'new') {
          // Another offer to a link that never got anywhere comes from the other side's rebuild:
          // this side starts over too. Answering from the same connection would repeat whatever
          // kept it from starting (one that gathered no candidates of its own stalls for good).
          link = this.rebuildForOffer(from, link, false) ?? undefined;
          if (!link) return;
        }
        const collision = isOffer && (link.makingOffer || link.pc.signalingState !== 'stable');
        link.ignoreOffer = !polite && collision;
        if (link.ignoreOffer) return;
        try {
          await link.pc.setRemoteDescription(description);
        } catch (error) {
          if (!isOffer || link.recreatedForOffer || this.closed) throw error;
          link = this.rebuildForOffer(from, link) ?? undefined;
          if (!link) return;
          await link.pc.setRemoteDescription(description);
        }
        if (this.closed) return;
        await this.addPendingCandidates(link);
        if (this.closed || !isOffer) return;
        await link.pc.setLocalDescription();
        const answer = link.pc.localDescription;
        if (!this.closed && answer) this.hub.signal(from, 'answer', { type: answer.type, sdp: answer.sdp });
      } else if (kind === 'ice') {
        if (!isObject(payload)) return;
        if (!link.pc.remoteDescription) {
          link.pendingCandidates.push(payload as RTCIceCandidateInit);
          return;
        }
        await this.addCandidate(link, payload as RTCIceCandidateInit);
      }
    } catch {
      // a description that cannot be applied: the watchdog's rebuild is the recovery path
    }
  }

  /**
   * A fresh non-initiator link in place of one that could not take an offer (`forFailure`: it
   * is not rebuilt again for the next one) or that never got anywhere.
   */
  private rebuildForOffer(id: string, old: PeerLink, forFailure = true): PeerLink | null {
    this.closeLink(old);
    this.peers.delete(id);
    const link = this.connectTo(id, old.info.name, false);
    if (!link) return null;
    link.recoveryAttempts = old.recoveryAttempts;
    link.recreatedForOffer = forFailure;
    return link;
  }

  private async addPendingCandidates(link: PeerLink): Promise<void> {
    while (link.pendingCandidates.length > 0) {
      if (this.closed) return;
      await this.addCandidate(link, link.pendingCandidates.shift() as RTCIceCandidateInit);
    }
  }

  private async addCandidate(link: PeerLink, candidate: RTCIceCandidateInit): Promise<void> {
    try {
      await link.pc.addIceCandidate(candidate);
    } catch (error) {
      if (!link.ignoreOffer) this.platform.warn('[p2p] addIceCandidate failed:', error);
    }
  }

  // Keeping links alive.

  private pingAll(): void {
    if (this.closed) return;
    const now = this.platform.hiResNow();
    for (const link of this.peers.values()) {
      // ICE may move a link to another pair (a relay after a network change): read it again.
      if (link.pc.connectionState === 'connected') void this.readSelectedPair(link);
      const channel = link.state;
      if (channel?.readyState !== 'open') continue;
      if (link.pingSentAt !== null && now - link.pingSentAt <= pingReplaceMs) continue;
      try {
        this.sendOn(channel, JSON.stringify({ t: 'ping' }));
        link.pingSentAt = now;
      } catch {
        // tried again at the next period
      }
    }
  }

  private watchdog(): void {
    if (this.closed) return;
    const { selfId } = this.opts;
    const now = this.platform.now();
    for (const [id, link] of [...this.peers]) {
      const state = link.pc.connectionState;
      if (state !== link.info.connectionState) {
        link.info.connectionState = state;
        this.noteProgress(link, state, now);
        this.emitPeers();
      }
      if (link.terminal || state === 'connected' || now - link.lastProgressAt <= stallMs) continue;
      if (link.recoveryAttempts >= maxRecoveries) {
        link.terminal = true;
        this.emitPeers();
        continue;
      }
      link.recoveryAttempts += 1;
      link.lastProgressAt = now;
      if (selfId > id) {
        this.closeLink(link);
        this.peers.delete(id);
        const fresh = this.connectTo(id, link.info.name, true);
        if (fresh) fresh.recoveryAttempts = link.recoveryAttempts;
        this.schedulePoll(fastPollMs);
      }
    }
  }

  /**
   * How the link goes, from its selected candidate pair: the local candidate's type, and the
   * TURN server when either end of the pair is a relay candidate (the other page may be the one
   * behind a TURN server). The pair is the one the transport names as selected, or else the
   * last nominated one.
   */
  private async readSelectedPair(link: PeerLink): Promise<void> {
    try {
      const stats = await link.pc.getStats();
      if (this.closed) return;
      const { local, remote } = selectedPair(stats);
      const type = local?.['candidateType'];
      link.info.candidateType = typeof type === 'string' ? type : null;
      link.info.turnServer = turnServerOf(local, remote);
      this.emitPeers();
    } catch {
      // the type stays as it was
    }
  }

  /** Tells the session about the peers when their reported state changed. */
  private emitPeers(): void {
    const fingerprint = JSON.stringify(
      [...this.peers.values()].map(({ info }) => [
        info.id,
        info.name,
        info.connectionState,
        info.candidateType,
        info.turnServer,
        info.rttMs,
      ]),
    );
    if (fingerprint === this.lastPeersFingerprint) return;
    this.lastPeersFingerprint = fingerprint;
    this.opts.onPeersChanged(this.peerList());
  }
}
