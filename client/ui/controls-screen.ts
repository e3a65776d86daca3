// Options → Controls: which tab shows (player 1's keys, player 2's keys, the pad), where the
// focus is, and the capture of the next key or pad button for a binding. Keys, a pad and touch
// all reach every entry: up and down run over the tabs, the action rows, "Stick aims" and
// "Reset to defaults"; left and right change tab or move between an action's two cells; confirm
// starts a capture, after which the next key (or button) is handed to the core, which decides
// what the rebinding does.
import type { ShellApi, ShellInfo } from '../shell-api';
import {
  BindingsPerAction,
  KeyActions,
  PadActions,
  type BindResult,
  type ControlsRecord,
  type KeyActionId,
} from './controls-table';
import { keyLabel, type KeyLayout } from './key-names';
import { wrapIndex } from './nav';
import type { NavAction } from './pad-nav';

export const ControlsTabs = ['Player 1', 'Player 2', 'Pad'] as const;
export type ControlsTab = 0 | 1 | 2;

/** Keys that steer the capture rather than being bound. */
export const CancelKey = 'Escape';
export const ClearKey = 'Backspace';

export interface Capture {
  /** A keyboard player's key, or a pad button. */
  device: 'key' | 'pad';
  action: number;
  cell: number;
}

export class ControlsScreen {
  open = false;
  tab: ControlsTab = 0;
  /** 0 the tabs, then the action rows, then "Stick aims", then "Reset to defaults". */
  focus = 0;
  /** The focused cell of an action row. */
  column = 0;
  capture: Capture | null = null;
  /** What the last change did, in words ("" when nothing to say). */
  status = '';
  controls: ControlsRecord | null = null;
  stickAims = false;
  layout: KeyLayout | null = null;

  constructor(
    private readonly shell: () => ShellApi | null,
    private readonly changed: () => void,
    /** Back to the options, which focus their "Controls" entry again. */
    private readonly closed: () => void = () => undefined,
  ) {}

  /** The bindings as the core reports them now. */
  refresh(): void {
    const info = this.shell()?.info();
    if (info) this.take(info);
  }

  /** The bindings of a report of the shell (also before it runs). */
  take(info: ShellInfo): void {
    if (info.controls) this.controls = info.controls;
    if (info.stickAims !== undefined) this.stickAims = info.stickAims;
  }

  setLayout(layout: KeyLayout | null): void {
    this.layout = layout;
    this.changed();
  }

  show(): void {
    this.refresh();
    this.open = true;
    this.tab = 0;
    this.focus = 0;
    this.column = 0;
    this.capture = null;
    this.status = '';
    this.changed();
  }

  /** Back to the options. */
  close(): void {
    if (!this.open) return;
    this.leave();
    this.closed();
    this.changed();
  }

  /** The shell's screen changed: the controls go with the options. */
  leave(): void {
    this.open = false;
    this.capture = null;
  }

  rows(): readonly { id: string; label: string }[] {
    return this.tab === 2 ? PadActions : KeyActions;
  }

  /** Index of the first action row, of "Stick aims" and of "Reset to defaults". */
  get stickEntry(): number {
    return this.rows().length + 1;
  }
  get resetEntry(): number {
    return this.rows().length + 2;
  }
  entries(): number {
    return this.rows().length + 3;
  }

  /** The action row focused, or −1. */
  focusedAction(): number {
    return this.focus >= 1 && this.focus <= this.rows().length ? this.focus - 1 : -1;
  }

  // ---- reading the bindings ----

  /** The codes (or buttons) in an action's cells on the current tab. */
  cells(action: number): Array<string | number> {
    const c = this.controls;
    if (!c) return [];
    if (this.tab === 2) return c.pad[PadActions[action]?.id ?? 'jump'] ?? [];
    const id = KeyActions[action]?.id as KeyActionId | undefined;
    return id ? (c.keys[this.tab][id] ?? []) : [];
  }

  /** Whether the other keyboard player binds this key too. */
  takenByOther(code: string): boolean {
    const c = this.controls;
    if (!c || this.tab === 2) return false;
    const other = c.keys[this.tab === 0 ? 1 : 0];
    return Object.values(other).some((codes) => codes.includes(code));
  }

  label(code: string): string {
    return keyLabel(code, this.layout);
  }

  // ---- navigation ----

  act(action: NavAction, fromPad: boolean): void {
    if (this.capture) {
      // A pad's B leaves a key capture; the keyboard's keys arrive through `captureKey`.
      if (action === 'back' && (fromPad ? this.capture.device === 'key' : true)) this.cancel();
      return;
    }
    switch (action) {
      case 'up':
      case 'down':
        this.focus = wrapIndex(Math.min(this.focus, this.entries() - 1), action === 'up' ? -1 : 1, this.entries());
        break;
      case 'left':
      case 'right':
        this.horizontal(action === 'left' ? -1 : 1);
        break;
      case 'lb':
      case 'rb':
        this.setTab(wrapIndex(this.tab, action === 'lb' ? -1 : 1, ControlsTabs.length) as ControlsTab);
        break;
      case 'confirm':
      case 'start':
        this.confirm();
        return;
      case 'back':
        this.close();
        return;
    }
    this.changed();
  }

  private horizontal(delta: number): void {
    if (this.focus === 0) this.setTab(wrapIndex(this.tab, delta, ControlsTabs.length) as ControlsTab);
    else if (this.focusedAction() >= 0) this.column = Math.max(0, Math.min(BindingsPerAction - 1, this.column + delta));
    else if (this.focus === this.stickEntry) this.toggleStickAims();
  }

  setTab(tab: ControlsTab): void {
    this.tab = tab;
    this.focus = Math.min(this.focus, this.entries() - 1);
    this.status = '';
    this.changed();
  }

  confirm(): void {
    if (this.focus === 0) this.setTab(wrapIndex(this.tab, 1, ControlsTabs.length) as ControlsTab);
    else if (this.focus === this.stickEntry) this.toggleStickAims();
    else if (this.focus === this.resetEntry) this.reset();
    else this.startCapture(this.focusedAction(), this.column);
  }

  /** A click or tap on a cell: focus it and wait for its key or button. */
  pickCell(action: number, cell: number): void {
    this.focus = action + 1;
    this.column = cell;
    this.startCapture(action, cell);
  }

  /** A click or tap on an entry below the rows. */
  pickEntry(entry: number): void {
    this.focus = entry;
    this.confirm();
  }

  private startCapture(action: number, cell: number): void {
    if (action < 0) return;
    this.capture = { device: this.tab === 2 ? 'pad' : 'key', action, cell: Math.min(cell, this.cells(action).length) };
    this.status = '';
    this.changed();
  }

  cancel(): void {
    this.capture = null;
    this.changed();
  }

  capturingKey(): boolean {
    return this.capture?.device === 'key';
  }

  capturingPad(): boolean {
    return this.capture?.device === 'pad';
  }

  /** The next key while a capture waits: Escape cancels, Backspace empties the cell. */
  captureKey(code: string): void {
    const capture = this.capture;
    const shell = this.shell();
    if (!capture || !shell) return;
    if (code === CancelKey) return this.cancel();
    if (capture.device !== 'key') return;
    const player = this.tab as 0 | 1;
    this.capture = null;
    if (code === ClearKey) {
      shell.clearKey(player, capture.action, capture.cell);
      this.status = '';
    } else {
      this.status = this.describe(shell.bindKey(player, capture.action, capture.cell, code), code);
    }
    this.refresh();
    this.changed();
  }

  /** The next pad button while a pad capture waits. */
  captureButton(button: number): void {
    const capture = this.capture;
    const shell = this.shell();
    if (!capture || !shell || capture.device !== 'pad') return;
    this.capture = null;
    this.status = this.describe(shell.bindPadButton(capture.action, capture.cell, button), null);
    this.refresh();
    this.changed();
  }

  /** Clears the cell a capture waits for (the prompt's button, for touch). */
  clearCaptured(): void {
    const capture = this.capture;
    const shell = this.shell();
    if (!capture || !shell) return;
    this.capture = null;
    if (capture.device === 'pad') shell.clearPadButton(capture.action, capture.cell);
    else shell.clearKey(this.tab as 0 | 1, capture.action, capture.cell);
    this.status = '';
    this.refresh();
    this.changed();
  }

  private describe(result: BindResult, code: string | null): string {
    const rows = this.rows();
    const parts: string[] = [];
    if (result.kind === 'swapped' && result.swappedAction !== this.focusedAction()) {
      parts.push(`Swapped with ${rows[result.swappedAction]?.label ?? 'another action'}.`);
    }
    if (result.taken && code !== null) {
      const other = this.tab === 0 ? 'player 2' : 'player 1';
      parts.push(`${this.label(code)} is taken by ${other}: in a two-keyboard duel it is player 2's.`);
    }
    return parts.join(' ');
  }

  toggleStickAims(): void {
    const shell = this.shell();
    if (!shell) return;
    this.focus = this.stickEntry;
    shell.setStickAims(!this.stickAims);
    this.refresh();
    this.changed();
  }

  reset(): void {
    const shell = this.shell();
    if (!shell) return;
    this.focus = this.resetEntry;
    shell.resetControls();
    this.status = 'Every key and button is back to its default.';
    this.refresh();
    this.changed();
  }
}
