// Pad rumble: the core says which pad (its place among the connected pads, as the core reads
// them) should rumble how, as "pad:strong:weak:ms" entries; this plays them on pads of the
// standard layout whose actuator offers "dual-rumble". A browser without actuators does nothing.

export interface RumbleEffect {
  duration: number;
  strongMagnitude: number;
  weakMagnitude: number;
}

export interface ActuatorLike {
  readonly type?: string;
  readonly effects?: ArrayLike<string>;
  playEffect?(type: string, params: RumbleEffect & { startDelay: number }): Promise<unknown>;
}

export interface RumblePad {
  readonly connected: boolean;
  readonly mapping?: string;
  readonly vibrationActuator?: ActuatorLike | null;
}

export interface RumbleSource {
  getGamepads?(): ArrayLike<RumblePad | null>;
}

/** The rumbles of the core's text, by pad place. */
export function parseRumbles(text: string): { pad: number; effect: RumbleEffect }[] {
  if (!text) return [];
  const out: { pad: number; effect: RumbleEffect }[] = [];
  for (const entry of text.split(' ')) {
    const [pad, strong, weak, ms] = entry.split(':').map(Number);
    if (![pad, strong, weak, ms].every((n) => n !== undefined && Number.isFinite(n))) continue;
    out.push({ pad: pad!, effect: { duration: ms!, strongMagnitude: strong!, weakMagnitude: weak! } });
  }
  return out;
}

function offersDualRumble(actuator: ActuatorLike): boolean {
  if (typeof actuator.playEffect !== 'function') return false;
  // Older engines name the one effect they play in `type`; newer ones list `effects`.
  if (actuator.effects) return Array.prototype.includes.call(actuator.effects, 'dual-rumble');
  return actuator.type === 'dual-rumble';
}

/** Plays the core's rumbles; returns how many reached an actuator. */
export function playRumbles(text: string, source: RumbleSource): number {
  const rumbles = parseRumbles(text);
  if (rumbles.length === 0) return 0;
  let list: ArrayLike<RumblePad | null> = [];
  try {
    list = source.getGamepads?.() ?? [];
  } catch {
    return 0; // gamepads blocked for this page
  }
  const connected: RumblePad[] = [];
  for (let i = 0; i < list.length; i += 1) {
    const pad = list[i];
    if (pad && pad.connected) connected.push(pad);
  }
  let played = 0;
  for (const { pad, effect } of rumbles) {
    const target = connected[pad];
    const actuator = target?.vibrationActuator;
    if (!target || target.mapping !== 'standard' || !actuator || !offersDualRumble(actuator)) continue;
    actuator.playEffect!('dual-rumble', { startDelay: 0, ...effect }).catch(() => undefined);
    played += 1;
  }
  return played;
}
