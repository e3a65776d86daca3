// The bindings as the screens read them from the core (game/model/controls.hpp): the actions in
// the core's order with their labels, the pad buttons' names, and the record's shape. The core
// owns the bindings and their rules; the screens only show them and hand presses back.

/** Keyboard actions, in the core's order (their index is what a rebinding names). */
export const KeyActions = [
  { id: 'left', label: 'Move left' },
  { id: 'right', label: 'Move right' },
  { id: 'up', label: 'Up (aims and jumps)' },
  { id: 'down', label: 'Down (and drop)' },
  { id: 'jump', label: 'Jump' },
  { id: 'shoot', label: 'Shoot' },
  { id: 'dodge', label: 'Dodge' },
  { id: 'drop', label: 'Drop' },
  { id: 'cycleLeft', label: 'Cycle arrow left' },
  { id: 'cycleRight', label: 'Cycle arrow right' },
  { id: 'pause', label: 'Pause' },
  { id: 'aimUp', label: 'Aim up' },
] as const;
export type KeyActionId = (typeof KeyActions)[number]['id'];

/** Pad actions, in the core's order. */
export const PadActions = [
  { id: 'jump', label: 'Jump' },
  { id: 'shoot', label: 'Shoot' },
  { id: 'dodge', label: 'Dodge' },
  { id: 'cycleLeft', label: 'Cycle arrow left' },
  { id: 'cycleRight', label: 'Cycle arrow right' },
  { id: 'pause', label: 'Pause' },
] as const;
export type PadActionId = (typeof PadActions)[number]['id'];

export const BindingsPerAction = 2;

/** The bindings record the core reports (`controlsToJson`). */
export interface ControlsRecord {
  /** Player 1, then player 2 of a two-keyboard duel: key codes per action. */
  keys: [Record<KeyActionId, string[]>, Record<KeyActionId, string[]>];
  /** Standard-mapping button numbers per pad action. */
  pad: Record<PadActionId, number[]>;
  /** Stored choice; null lets the device decide. */
  stickAims: boolean | null;
}

/** What a rebinding did (the core's answer). */
export interface BindResult {
  kind: 'ignored' | 'bound' | 'swapped';
  /** The action (keyboard or pad, by index) whose cell gave up the binding, or −1. */
  swappedAction: number;
  /** The other keyboard player binds the key too: in a two-keyboard duel it is theirs. */
  taken: boolean;
}

/** Names of the standard mapping's buttons, as an Xbox-style pad labels them. */
export const PadButtonNames: readonly string[] = [
  'A',
  'B',
  'X',
  'Y',
  'LB',
  'RB',
  'LT',
  'RT',
  'View',
  'Start',
  'Left stick',
  'Right stick',
  'D-pad up',
  'D-pad down',
  'D-pad left',
  'D-pad right',
  'Guide',
];

export function padButtonName(button: number): string {
  return PadButtonNames[button] ?? `Button ${button}`;
}
