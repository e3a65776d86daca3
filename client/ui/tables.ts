// Constant tables the screens draw from: menu items, picker rows, player and arrow colours,
// the how-to text. Plain data; the screens' logic lives in screens.ts.
import type { HudState, Mode, SlotLook } from '../shell-api';

export type MenuItemId =
  | 'ascent'
  | 'continue'
  | 'duel-local'
  | 'duel-ai'
  | 'duel-online'
  | 'join'
  | 'options'
  | 'editor'
  | 'how';

export interface MenuItem {
  id: MenuItemId;
  label: string;
  description: string;
}

export const MenuItems: readonly MenuItem[] = [
  { id: 'ascent', label: 'Ascent', description: 'Climb five arenas. Clear every wave.' },
  { id: 'continue', label: 'Continue', description: 'Resume your last climb.' },
  { id: 'duel-local', label: 'Local duel', description: 'Up to four. Pads, or WASD plus arrows.' },
  { id: 'duel-ai', label: 'Versus AI', description: 'One or two rival archers. Difficulty 1–10.' },
  { id: 'duel-online', label: 'Host online', description: 'Peer-to-peer. Share a 5-digit code. Up to four.' },
  { id: 'join', label: 'Join a friend', description: 'Enter their code. You connect directly — no extra lag.' },
  { id: 'options', label: 'Options', description: 'Twenty mutators. Switch them on before you fight.' },
  { id: 'editor', label: 'Level designer', description: 'Draw arenas, stamp enemies, save and play.' },
  { id: 'how', label: 'How to play', description: 'Triple jump. Wall jump. 16-way aim. Pads.' },
];

/** The menu items that open the map picker, and the mode each starts. */
export const PickerModes: readonly Mode[] = ['ascent', 'duel-local', 'duel-ai', 'duel-online'];

export const KillGoals: readonly number[] = [5, 10, 15, 25];
export const KillGoalBlurbs: Readonly<Record<number, string>> = {
  5: 'Quick skirmish',
  10: 'Standard duel',
  15: 'Long fight',
  25: 'War of attrition',
};

export const AiCounts: readonly number[] = [1, 2];
export const AiCountRows: readonly { count: number; label: string; blurb: string }[] = [
  { count: 1, label: '1 AI', blurb: 'A straight duel. One archer, one rival.' },
  { count: 2, label: '2 AI', blurb: 'Two rivals. Both lock onto you.' },
];

/**
 * The standard palette, by slot, as the screens show it before the core's first record: every
 * record after that carries the palette the player chose (`HudState.palette`).
 */
export const PlayerColors: readonly SlotLook[] = [
  { name: 'Blue', rgb: '70,160,255', hex: '#46a0ff', heart: 'oklch(74.6% .16 232.661)', shape: 'circle' },
  { name: 'Green', rgb: '64,210,96', hex: '#40d260', heart: 'oklch(84.1% .238 128.85)', shape: 'triangle' },
  { name: 'Red', rgb: '255,72,72', hex: '#ff4848', heart: 'oklch(70.4% .191 22.216)', shape: 'square' },
  { name: 'Yellow', rgb: '255,208,48', hex: '#ffd030', heart: 'oklch(90.5% .182 98.111)', shape: 'diamond' },
];

/** A slot's look in the record's palette; a slot without an entry takes slot 0's. */
export function slotLook(hud: Pick<HudState, 'palette'>, slot: number): SlotLook {
  return hud.palette[slot] ?? hud.palette[0] ?? (PlayerColors[0] as SlotLook);
}

/** The options' palette choices, in their order. */
export const ColourVisionChoices: readonly { id: HudState['colourVision']; label: string }[] = [
  { id: 'default', label: 'Default' },
  { id: 'redGreen', label: 'Red–green' },
  { id: 'blueYellow', label: 'Blue–yellow' },
];

/** Arrow kinds: the label and colour the chips show. */
export const ArrowLabels: Readonly<Record<string, { label: string; color: string }>> = {
  bolt: { label: 'Bolt', color: '#d7e4ea' },
  bomb: { label: 'Bomb', color: '#c96b56' },
  frost: { label: 'Frost', color: '#8ecfe0' },
  pierce: { label: 'Pierce', color: '#e6c36a' },
  seeker: { label: 'Seeker', color: '#d4789a' },
};

export const HowToPoints: readonly string[] = [
  'Move with WASD or the left stick. Aim with the mouse or right stick — shots lock to 16 directions, 22.5° apart, full circle.',
  'Hold up (W, stick, or mouse) to shoot straight into the sky. Arrows drop as they fly — aim up-diagonal for distance.',
  'Jump three times: once from the ground, twice in the air. Hold for a higher leap. Down plus jump drops through ledges.',
  'Jump while touching a wall to kick off it. Hold toward the wall to slide down slowly.',
  'Walk or fall off any edge of the arena and you reappear on the opposite side, same place across. Ice pits in the crypt drop you through the same way.',
  'Shoot with J, click, X, or RT. Dodge with Shift or B.',
  'Cycle arrows with Q/E or bumpers. Bomb, frost, pierce, and seeker unlock as you climb.',
  'Local duel: player 2 uses a second pad, or arrow keys, up to jump, slash to shoot.',
  'Host online to get a 5-digit code. A friend joins it. You connect peer-to-peer — shots never bounce through a server.',
  'Open Options for twenty mutators — moon hop, ricochet, blink shots, phoenix, the King, and more. They stack.',
  'Level designer: draw brick, wood, ice, and pits. Stamp spawns and enemies. Save, then play as a duel or a hunt.',
];

/** The designer's tools in palette order; the position (1–8) is the number key that picks one. */
export const ToolPalette: readonly { id: string; label: string }[] = [
  { id: 'select', label: 'Select' },
  { id: 'brick', label: 'Brick' },
  { id: 'wood', label: 'Wood' },
  { id: 'ice', label: 'Ice' },
  { id: 'pit', label: 'Pit' },
  { id: 'spawn', label: 'Spawn' },
  { id: 'enemy', label: 'Enemy' },
  { id: 'erase', label: 'Erase' },
];

/** The kinds the designer's Enemy tool stamps, in the panel's order. */
export const EnemyStampKinds: readonly string[] = ['slime', 'bat', 'skeleton', 'imp', 'golem', 'rival'];

/** The designer's platform materials. */
export const PlatformKinds: readonly string[] = ['brick', 'wood', 'ice'];

export const DesignerHelp =
  'Drag to draw. Handles resize. Shift locks axis. Alt copies. Ctrl+D duplicate. Right-click erases.';

/** "slime" → "Slime". */
export function capitalized(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
