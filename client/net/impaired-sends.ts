// A bad network on demand, for browser tests: what this page puts on its data channels can be
// delayed, jittered and (on the unordered `state` channel only) lost. It sits in the mesh's send
// path as `MeshPlatform.sendFrame`, so it takes effect on every mesh, made before or after it is
// switched on. Off (the default) every frame goes straight to `channel.send`.
//
// - `state` frames: each one is lost with probability `loss`, else sent after
//   `delayMs` ± `jitterMs` (uniform), so they may overtake each other, as on the wire.
// - `reliable` frames (every other label): never lost, each sent after `delayMs` ± `jitterMs`
//   but never before the frame queued ahead of it on the same channel, so their order holds.
//   Switching off lets the frames still held drain on schedule; later ones queue behind them.
// - A blackout (`blackout(ms)`) drops every `state` frame for that long and holds every
//   `reliable` one until it ends, as a link that goes dead for a moment and comes back.
// A frame whose channel has closed by its time is lost, as it would be on a closed link.
import type { MeshChannel } from './mesh-platform';

export interface Impairment {
  delayMs: number;
  jitterMs: number;
  /** Probability in [0, 1] that a `state` frame is lost. */
  loss: number;
}

/** Time and chance, from the page or from a test. */
export interface ImpairmentClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  /** Uniform in [0, 1). */
  random(): number;
}

export function browserImpairmentClock(): ImpairmentClock {
  return {
    now: () => performance.now(),
    setTimeout: (run, ms) => window.setTimeout(run, ms),
    random: () => Math.random(),
  };
}

/** Settings as a script may give them, made safe: negative or missing figures count as 0. */
export function normaliseImpairment(settings: Partial<Record<keyof Impairment, unknown>> | null): Impairment | null {
  if (!settings) return null;
  const figure = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
  const impairment = {
    delayMs: Math.max(0, figure(settings.delayMs)),
    jitterMs: Math.max(0, figure(settings.jitterMs)),
    loss: Math.min(1, Math.max(0, figure(settings.loss))),
  };
  const none = impairment.delayMs === 0 && impairment.jitterMs === 0 && impairment.loss === 0;
  return none ? null : impairment;
}

interface HeldFrame {
  frame: string;
  due: number;
}

export class ImpairedSends {
  private settings: Impairment | null = null;
  /** The clock's time at which the current blackout ends; none is on before it. */
  private silentUntil = -Infinity;
  /** `reliable` frames on their way, per channel, oldest first; removed once empty. */
  private readonly held = new Map<MeshChannel, HeldFrame[]>();

  constructor(private readonly clock: ImpairmentClock) {}

  /** The impairment in force, or null when off. */
  get current(): Impairment | null {
    return this.settings && { ...this.settings };
  }

  /** Switches the impairment on (or, given null or nothing to impair, off); returns what holds. */
  set(settings: Partial<Record<keyof Impairment, unknown>> | null): Impairment | null {
    this.settings = normaliseImpairment(settings);
    return this.current;
  }

  /** Nothing gets through for `ms` from now: `state` frames are lost, `reliable` ones wait. */
  blackout(ms: number): void {
    this.silentUntil = this.clock.now() + Math.max(0, Number.isFinite(ms) ? ms : 0);
  }

  /** The mesh's `sendFrame`. */
  readonly send = (channel: MeshChannel, frame: string): void => {
    const settings = this.settings;
    const silentFor = this.silentUntil - this.clock.now();
    if (silentFor > 0 && channel.readyState === 'open') {
      if (channel.label !== 'state') this.hold(channel, frame, silentFor + (settings ? this.delay(settings) : 0));
      return;
    }
    if (!settings && this.held.size === 0) {
      channel.send(frame);
      return;
    }
    // A channel that is not open refuses at once, as it would without the impairment.
    if (channel.readyState !== 'open') {
      channel.send(frame);
      return;
    }
    if (channel.label === 'state') {
      if (!settings) channel.send(frame);
      else if (!(settings.loss > 0 && this.clock.random() < settings.loss)) {
        this.clock.setTimeout(() => sendIfOpen(channel, frame), this.delay(settings));
      }
      return;
    }
    if (!settings && !this.held.has(channel)) channel.send(frame);
    else this.hold(channel, frame, settings ? this.delay(settings) : 0);
  };

  /** One frame's delay: `delayMs` ± `jitterMs`, never below 0 (a chance is drawn only for jitter). */
  private delay(settings: Impairment): number {
    const jitter = settings.jitterMs > 0 ? (2 * this.clock.random() - 1) * settings.jitterMs : 0;
    return Math.max(0, settings.delayMs + jitter);
  }

  private hold(channel: MeshChannel, frame: string, delayMs: number): void {
    const line = this.held.get(channel) ?? [];
    line.push({ frame, due: this.clock.now() + delayMs });
    if (line.length > 1) return; // waits behind the head, whose timer sends it in turn
    this.held.set(channel, line);
    this.wake(channel, line);
  }

  /** Sends every held frame that is due, in order, then waits for the next one. */
  private wake(channel: MeshChannel, line: HeldFrame[]): void {
    const head = line[0];
    if (!head) {
      this.held.delete(channel);
      return;
    }
    this.clock.setTimeout(
      () => {
        const now = this.clock.now();
        while (line[0] && line[0].due <= now) sendIfOpen(channel, (line.shift() as HeldFrame).frame);
        this.wake(channel, line);
      },
      Math.max(0, head.due - this.clock.now()),
    );
  }
}

function sendIfOpen(channel: MeshChannel, frame: string): void {
  if (channel.readyState !== 'open') return;
  try {
    channel.send(frame);
  } catch {
    // lost, as on a link that fails under it
  }
}
