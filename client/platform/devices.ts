// Page-side capture of the input devices. The page only reports raw device state — keys held by
// physical `code`, the pointer in CSS pixels from the canvas's corner, and one gamepad snapshot
// per animation frame — to a sink that the core's InputHub implements; merging devices into
// per-player input frames happens in the core.
//
// The frame driver calls `pollGamepads` once per animation frame, before it advances the core.
import { preventScrolling } from '../scroll-guard';

/** What the capture hands to the core. Every call is cheap and carries plain numbers or text. */
export interface RawInputSink {
  keyDown(code: string): void;
  keyUp(code: string): void;
  /** Focus lost or page hidden: no key stays held. */
  releaseAll(): void;
  pointerMove(x: number, y: number): void;
  /** `button` 0 primary (also touch and pen), 2 secondary. */
  pointerDown(x: number, y: number, button: number): void;
  /** Anywhere in the window; `buttons` is the mask still held. */
  pointerUp(button: number, buttons: number): void;
  /** `count` entries of the browser's gamepad list in the flat layout below. */
  setGamepads(flat: Float64Array, count: number): void;
}

// Flat gamepad snapshot, one block per entry of the browser's list (empty entries included, with
// connected 0). The core reads the same layout (game/input/gamepad_state.hpp).
export const PAD_BUTTONS = 17; // "standard" mapping buttons 0-16
export const PAD_AXES = 4; // left stick 0, 1; right stick 2, 3
export const PAD_CONNECTED_AT = 0; // 1 connected, 0 empty or disconnected
export const PAD_PRESSED_AT = 1; // PAD_BUTTONS flags
export const PAD_VALUE_AT = PAD_PRESSED_AT + PAD_BUTTONS; // PAD_BUTTONS analogue values
export const PAD_AXIS_AT = PAD_VALUE_AT + PAD_BUTTONS; // PAD_AXES axis values
export const PAD_STRIDE = PAD_AXIS_AT + PAD_AXES; // numbers per entry (39)

/** Keys whose default action (page scrolling) is suppressed. */
export const SCROLL_KEYS: ReadonlySet<string> = new Set([
  'Space',
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'KeyW',
  'KeyA',
  'KeyS',
  'KeyD',
]);

type Listener = (event: Event) => void;

export interface ListenerTarget {
  addEventListener(type: string, listener: Listener): void;
  removeEventListener(type: string, listener: Listener): void;
}

export interface CanvasTarget extends ListenerTarget {
  getBoundingClientRect(): { left: number; top: number };
  setPointerCapture?(pointerId: number): void;
}

export interface DocumentTarget extends ListenerTarget {
  readonly visibilityState: string;
}

export interface GamepadLike {
  readonly connected: boolean;
  readonly buttons: ArrayLike<{ readonly pressed: boolean; readonly value: number }>;
  readonly axes: ArrayLike<number>;
}

export interface GamepadSource {
  getGamepads?(): ArrayLike<GamepadLike | null>;
}

export interface DeviceTargets {
  canvas: CanvasTarget;
  window: ListenerTarget;
  document: DocumentTarget;
  navigator: GamepadSource;
}

/** The page's own canvas, window, document and navigator. */
export function pageTargets(canvas: HTMLCanvasElement): DeviceTargets {
  return { canvas, window, document, navigator };
}

interface KeyEventLike {
  readonly code: string;
  readonly repeat: boolean;
  readonly target: unknown;
  readonly defaultPrevented: boolean;
  preventDefault(): void;
}

interface PointerEventLike {
  readonly clientX: number;
  readonly clientY: number;
  readonly button: number;
  readonly buttons: number;
  readonly pointerId: number;
}

// Typing into a text field (the designer's arena name) must still insert letters and spaces.
export function isEditable(target: unknown): boolean {
  if (typeof target !== 'object' || target === null) return false;
  const element = target as { tagName?: unknown; isContentEditable?: unknown };
  const tag = typeof element.tagName === 'string' ? element.tagName.toUpperCase() : '';
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || element.isContentEditable === true;
}

export class DeviceCapture {
  private attached = false;
  private padBuffer = new Float64Array(4 * PAD_STRIDE);
  private readonly listeners: Array<[ListenerTarget, string, Listener]>;

  constructor(
    private readonly sink: RawInputSink,
    private readonly targets: DeviceTargets,
  ) {
    const { canvas, window: win, document: doc } = targets;
    this.listeners = [
      [win, 'keydown', (e) => this.onKeyDown(e as unknown as KeyEventLike)],
      [win, 'keyup', (e) => this.onKeyUp(e as unknown as KeyEventLike)],
      [win, 'blur', () => this.sink.releaseAll()],
      [win, 'pagehide', () => this.sink.releaseAll()],
      [doc, 'visibilitychange', () => this.onVisibility()],
      [canvas, 'pointermove', (e) => this.onPointerMove(e as unknown as PointerEventLike)],
      [canvas, 'pointerdown', (e) => this.onPointerDown(e as unknown as PointerEventLike)],
      [canvas, 'contextmenu', (e) => e.preventDefault()],
      [win, 'pointerup', (e) => this.onPointerUp(e as unknown as PointerEventLike)],
      [win, 'pointercancel', (e) => this.onPointerUp(e as unknown as PointerEventLike)],
    ];
  }

  attach(): void {
    if (this.attached) return;
    this.attached = true;
    for (const [target, type, listener] of this.listeners) target.addEventListener(type, listener);
  }

  detach(): void {
    if (!this.attached) return;
    this.attached = false;
    for (const [target, type, listener] of this.listeners) target.removeEventListener(type, listener);
  }

  /**
   * Reads the browser's gamepad list and hands it to the sink as one snapshot; returns the
   * number of connected pads. Without gamepad access the list is empty.
   */
  pollGamepads(): number {
    let list: ArrayLike<GamepadLike | null> = [];
    try {
      list = this.targets.navigator.getGamepads?.() ?? [];
    } catch {
      // gamepads blocked for this page: no pads
    }
    const count = list.length;
    if (this.padBuffer.length < count * PAD_STRIDE) this.padBuffer = new Float64Array(count * PAD_STRIDE);
    const flat = this.padBuffer.subarray(0, count * PAD_STRIDE);
    flat.fill(0);
    let connected = 0;
    for (let i = 0; i < count; i += 1) {
      const pad = list[i];
      if (!pad || !pad.connected) continue;
      connected += 1;
      const base = i * PAD_STRIDE;
      flat[base + PAD_CONNECTED_AT] = 1;
      const buttons = Math.min(pad.buttons.length, PAD_BUTTONS);
      for (let b = 0; b < buttons; b += 1) {
        const button = pad.buttons[b];
        if (!button) continue;
        flat[base + PAD_PRESSED_AT + b] = button.pressed ? 1 : 0;
        flat[base + PAD_VALUE_AT + b] = button.value;
      }
      const axes = Math.min(pad.axes.length, PAD_AXES);
      for (let a = 0; a < axes; a += 1) flat[base + PAD_AXIS_AT + a] = pad.axes[a] ?? 0;
    }
    this.sink.setGamepads(flat, count);
    return connected;
  }

  private onKeyDown(event: KeyEventLike): void {
    if (SCROLL_KEYS.has(event.code) && !isEditable(event.target)) preventScrolling(event);
    if (event.repeat || !event.code) return;
    this.sink.keyDown(event.code);
  }

  private onKeyUp(event: KeyEventLike): void {
    if (event.code) this.sink.keyUp(event.code);
  }

  private onVisibility(): void {
    if (this.targets.document.visibilityState === 'hidden') this.sink.releaseAll();
  }

  private onPointerMove(event: PointerEventLike): void {
    const rect = this.targets.canvas.getBoundingClientRect();
    this.sink.pointerMove(event.clientX - rect.left, event.clientY - rect.top);
  }

  private onPointerDown(event: PointerEventLike): void {
    try {
      this.targets.canvas.setPointerCapture?.(event.pointerId);
    } catch {
      // the pointer is already gone; the press still counts
    }
    const rect = this.targets.canvas.getBoundingClientRect();
    this.sink.pointerDown(event.clientX - rect.left, event.clientY - rect.top, event.button);
  }

  private onPointerUp(event: PointerEventLike): void {
    this.sink.pointerUp(event.button, event.buttons);
  }
}
