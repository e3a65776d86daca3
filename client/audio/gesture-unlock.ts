// Browsers start audio only in answer to a gesture. The screens unlock the synthesiser when a
// choice starts something, but a guest who arrives by link joins without touching anything and
// its context stays suspended through the match. So the page also unlocks on any key, click,
// touch or pad press, anywhere, for as long as its audio is not running: the first press is
// heard. Listeners sit in the capture phase, so no screen that stops an event can hide it.
//
// The shell makes one for the page's life, attaches it to the window and calls `pollPads` once
// per animation frame (pads have no events for their buttons).

/** The part of the window the listeners go on. */
export interface GestureTarget {
  addEventListener(type: string, listener: () => void, options: AddEventListenerOptions): void;
  removeEventListener(type: string, listener: () => void, options: AddEventListenerOptions): void;
}

/** The pads as `navigator.getGamepads` lists them. */
export type PadList = () => ArrayLike<{ readonly buttons: ArrayLike<{ readonly pressed: boolean }> } | null>;

// The events that count as a user's activation in browsers (touchstart does not, on iOS).
export const gestureEvents = ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'] as const;

const listenerOptions: AddEventListenerOptions = { capture: true, passive: true };

export class GestureUnlock {
  private padHeld = false;

  /**
   * `unlock` makes or resumes the context (the shell's, which also applies the saved switches);
   * `running` says whether audio already plays, when gestures have nothing left to do.
   */
  constructor(
    private readonly target: GestureTarget,
    private readonly unlock: () => void,
    private readonly running: () => boolean,
    private readonly pads: PadList = () => navigator.getGamepads?.() ?? [],
  ) {}

  attach(): void {
    for (const type of gestureEvents) this.target.addEventListener(type, this.onGesture, listenerOptions);
  }

  detach(): void {
    for (const type of gestureEvents) this.target.removeEventListener(type, this.onGesture, listenerOptions);
  }

  /** A pad button that went down since the last frame counts as a gesture. */
  pollPads(): void {
    if (this.running()) {
      this.padHeld = false;
      return;
    }
    let held = false;
    try {
      const list = this.pads();
      for (let i = 0; i < list.length && !held; i++) {
        const buttons = list[i]?.buttons ?? [];
        for (let b = 0; b < buttons.length && !held; b++) held = buttons[b]?.pressed === true;
      }
    } catch {
      // pads blocked for this page
    }
    if (held && !this.padHeld) this.unlock();
    this.padHeld = held;
  }

  private readonly onGesture = (): void => {
    if (!this.running()) this.unlock();
  };
}
