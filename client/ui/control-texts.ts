// The texts that name controls (how to play, the menu's local duel line and its pad footer),
// written from the player's bindings. With the default bindings on a US layout they read as they
// always have; before the core reports any bindings the fixed texts stand.
import type { ControlsRecord, KeyActionId, PadActionId } from './controls-table';
import { padButtonName } from './controls-table';
import { keyLabel, type KeyLayout } from './key-names';
import { HowToPoints, MenuItems } from './tables';

/** "a", "a or b", "a, b, or c". */
export function orList(items: readonly string[]): string {
  if (items.length <= 2) return items.join(' or ');
  return `${items.slice(0, -1).join(', ')}, or ${items[items.length - 1]}`;
}

class Names {
  constructor(
    private readonly controls: ControlsRecord,
    private readonly layout: KeyLayout | null,
  ) {}

  /** The labels of a keyboard player's keys for an action. */
  keys(player: 0 | 1, action: KeyActionId): string[] {
    return (this.controls.keys[player][action] ?? []).map((code) => keyLabel(code, this.layout));
  }

  /** The first key's label, or "" when the action has none. */
  key(player: 0 | 1, action: KeyActionId): string {
    return this.keys(player, action)[0] ?? '';
  }

  code(player: 0 | 1, action: KeyActionId): string {
    return this.controls.keys[player][action]?.[0] ?? '';
  }

  pad(action: PadActionId): number[] {
    return this.controls.pad[action] ?? [];
  }

  padNames(action: PadActionId): string[] {
    return this.pad(action).map(padButtonName);
  }

  /** Keys in a row: "WASD" when each is one character, else "↑/←/↓/→". */
  row(labels: string[]): string {
    const shown = labels.filter((label) => label !== '');
    return shown.every((label) => [...label].length === 1) ? shown.join('') : shown.join('/');
  }

  /** Whether player 2 moves on the arrow keys. */
  arrowsForPlayerTwo(): boolean {
    return this.code(1, 'left') === 'ArrowLeft' && this.code(1, 'right') === 'ArrowRight';
  }

  /** A key named inside a sentence: the arrows and the slash by word, as the texts always did. */
  word(player: 0 | 1, action: KeyActionId): string {
    const code = this.code(player, action);
    const label = this.key(player, action);
    const words: Record<string, [string, string]> = {
      ArrowUp: ['↑', 'up'],
      ArrowDown: ['↓', 'down'],
      ArrowLeft: ['←', 'left'],
      ArrowRight: ['→', 'right'],
      Slash: ['/', 'slash'],
    };
    const word = words[code];
    return word && word[0] === label ? word[1] : label;
  }
}

function textsOf(controls: ControlsRecord, layout: KeyLayout | null) {
  const n = new Names(controls, layout);
  const move = n.row([n.key(0, 'up'), n.key(0, 'left'), n.key(0, 'down'), n.key(0, 'right')]);
  const aimUp = n.key(0, 'aimUp') || n.key(0, 'up');
  const shoot = [n.key(0, 'shoot'), 'click', ...n.padNames('shoot')].filter((s) => s !== '');
  const dodge = [n.key(0, 'dodge'), ...n.padNames('dodge')].filter((s) => s !== '');
  const keyCycle = [n.key(0, 'cycleLeft'), n.key(0, 'cycleRight')].filter((s) => s !== '').join('/');
  const [padLeft] = n.pad('cycleLeft');
  const [padRight] = n.pad('cycleRight');
  const padCycle =
    padLeft === 4 && padRight === 5
      ? 'bumpers'
      : [padLeft, padRight].filter((b): b is number => b !== undefined).map(padButtonName).join('/');
  const cycle = orList([keyCycle, padCycle].filter((s) => s !== ''));
  const twoMove = n.arrowsForPlayerTwo()
    ? 'arrow keys'
    : n.row([n.key(1, 'left'), n.key(1, 'right'), n.key(1, 'down')]);
  const twoJump = n.word(1, 'jump') || n.word(1, 'up');
  const twoShoot = n.word(1, 'shoot');
  const p = HowToPoints;
  return {
    how: [
      `Move with ${move} or the left stick. ${p[0]!.split('. ').slice(1).join('. ')}`,
      `Hold up (${aimUp}, stick, or mouse) to shoot straight into the sky. ${p[1]!.split('. ').slice(1).join('. ')}`,
      p[2]!,
      p[3]!,
      p[4]!,
      `Shoot with ${orList(shoot)}. Dodge with ${orList(dodge)}.`,
      `Cycle arrows with ${cycle}. ${p[6]!.split('. ').slice(1).join('. ')}`,
      `Local duel: player 2 uses a second pad, or ${twoMove}, ${twoJump} to jump, ${twoShoot} to shoot.`,
      ...p.slice(8),
    ],
    localDuel: `Up to four. Pads, or ${move} plus ${n.arrowsForPlayerTwo() ? 'arrows' : twoMove}.`,
    padFooter: padFooter(n),
  };
}

function padFooter(n: Names): string {
  const cycle = n.pad('cycleRight').find((b) => b !== 4 && b !== 5) ?? n.pad('cycleRight')[0];
  const parts = [
    [orList(n.padNames('jump')), 'jump'],
    [orList(n.padNames('shoot')), 'shoot'],
    [orList(n.padNames('dodge')), 'dodge'],
    [cycle === undefined ? '' : padButtonName(cycle), 'cycle arrows'],
  ].filter(([names]) => names !== '');
  return `${parts.map(([names, what]) => `${names} ${what}`).join(', ')}.`;
}

const FixedFooter = 'A jump, X or RT shoot, B dodge, Y cycle arrows.';

/** The eleven how-to points for these bindings. */
export function howToPoints(controls: ControlsRecord | null, layout: KeyLayout | null): readonly string[] {
  return controls ? textsOf(controls, layout).how : HowToPoints;
}

/** The "Local duel" item's description. */
export function localDuelLine(controls: ControlsRecord | null, layout: KeyLayout | null): string {
  const fixed = MenuItems.find((item) => item.id === 'duel-local')?.description ?? '';
  return controls ? textsOf(controls, layout).localDuel : fixed;
}

/** The pad's buttons in play, as the menu's footer lists them. */
export function padFooterLine(controls: ControlsRecord | null): string {
  return controls ? textsOf(controls, null).padFooter : FixedFooter;
}
