// Gamepad navigation of the menus, polled once per animation frame: turns the first pad's
// stick, d-pad and buttons into menu actions with a held-direction repeat and a confirm latch.

/** One poll of the pad, already reduced to what menus read. */
export interface PadSample {
  /** Vertical and horizontal direction: −1, 0 or +1. */
  v: number;
  h: number;
  a: boolean;
  b: boolean;
  start: boolean;
  lb: boolean;
  rb: boolean;
}

/** What a key or a pad does on the screens. */
export type NavAction = 'up' | 'down' | 'left' | 'right' | 'confirm' | 'back' | 'start' | 'lb' | 'rb';

export const RepeatDelay = 0.28; // s a direction is held before it repeats
export const RepeatEvery = 0.14; // s between repeats after that
export const MaxFrameTime = 0.05; // s, longest frame the repeat counts

export const NeutralPad: PadSample = { v: 0, h: 0, a: false, b: false, start: false, lb: false, rb: false };

/** −1 below −0.5, +1 above 0.5, else 0. */
export function quantize(value: number): number {
  return value < -0.5 ? -1 : value > 0.5 ? 1 : 0;
}

interface GamepadLike {
  axes: readonly number[];
  buttons: readonly { pressed: boolean }[];
}

/** Reads the standard layout: left stick plus d-pad for the directions. */
export function samplePad(pad: GamepadLike | null): PadSample {
  if (!pad) return NeutralPad;
  const held = (i: number): boolean => pad.buttons[i]?.pressed === true;
  const axis = (i: number): number => pad.axes[i] ?? 0;
  return {
    v: quantize(axis(1) + (held(13) ? 1 : 0) - (held(12) ? 1 : 0)),
    h: quantize(axis(0) + (held(15) ? 1 : 0) - (held(14) ? 1 : 0)),
    a: held(0),
    b: held(1),
    start: held(9),
    lb: held(4),
    rb: held(5),
  };
}

class AxisRepeat {
  private dir = 0;
  private heldFor = 0;
  private nextAt = 0;

  /** Whether the direction acts this frame. */
  step(dir: number, dt: number): boolean {
    if (dir !== this.dir) {
      this.dir = dir;
      this.heldFor = 0;
      this.nextAt = RepeatDelay;
      return dir !== 0;
    }
    if (dir === 0) return false;
    this.heldFor += dt;
    if (this.heldFor + 1e-9 < this.nextAt) return false;
    this.nextAt += RepeatEvery;
    return true;
  }

  clear(): void {
    this.dir = 0;
    this.heldFor = 0;
  }
}

export class PadNav {
  private readonly vertical = new AxisRepeat();
  private readonly horizontal = new AxisRepeat();
  private prev = NeutralPad;
  private latched = false;

  /**
   * One frame. `reading` is false during a match, when the pad drives the archers: the buttons'
   * previous states still advance so a button held into a menu does not fire there.
   */
  step(dt: number, pad: PadSample, reading: boolean): NavAction[] {
    const frame = Math.min(Math.max(dt, 0), MaxFrameTime);
    const pressed = (key: 'a' | 'b' | 'start' | 'lb' | 'rb'): boolean => pad[key] && !this.prev[key];
    const actions: NavAction[] = [];
    if (reading) {
      if (this.vertical.step(pad.v, frame)) actions.push(pad.v > 0 ? 'down' : 'up');
      if (this.horizontal.step(pad.h, frame)) actions.push(pad.h > 0 ? 'right' : 'left');
      if (pressed('lb')) actions.push('lb');
      if (pressed('rb')) actions.push('rb');
      if (pressed('b')) {
        actions.push('back');
        this.latched = true;
      }
      if (!this.latched && pressed('a')) {
        actions.push('confirm');
        this.latched = true;
      } else if (!this.latched && pressed('start')) {
        actions.push('start');
        this.latched = true;
      }
    } else {
      this.vertical.clear();
      this.horizontal.clear();
    }
    if (!pad.a && !pad.start) this.latched = false;
    this.prev = pad;
    return actions;
  }

  /** On a screen change: held directions and the confirm latch start afresh. */
  reset(): void {
    this.vertical.clear();
    this.horizontal.clear();
    this.latched = false;
  }
}
