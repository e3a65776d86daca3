// Pure navigation rules of the screens: which menu items show, where a picker's focus starts,
// which actions the pause and results dialogs offer, and focus wrap-around.
import type { HudState, MapChoice } from '../shell-api';
import { isFatalFall } from './format';
import { MenuItems, type MenuItem } from './tables';

/** Moves an index by delta over a list of length n, wrapping at both ends. */
export function wrapIndex(index: number, delta: number, n: number): number {
  if (n <= 0) return 0;
  return (((index + delta) % n) + n) % n;
}

export function visibleMenuItems(canContinue: boolean): MenuItem[] {
  return MenuItems.filter((item) => item.id !== 'continue' || canContinue);
}

export type MapGroup = 'start' | 'official' | 'yours';
export const MapGroups: readonly { id: MapGroup; title: string }[] = [
  { id: 'start', title: 'Play' },
  { id: 'official', title: 'Official' },
  { id: 'yours', title: 'Yours' },
];

/** A picker row: the shell's choice with the group and blurb the picker shows. */
export interface PickerRow {
  id: string;
  name: string;
  group: MapGroup;
  blurb: string;
}

// The shell's rows carry `group` and `blurb` beside `id` and `name`; rows without a known group
// count as official floors.
export function pickerRows(choices: readonly MapChoice[]): PickerRow[] {
  const rows = choices.map((choice) => {
    const extra = choice as MapChoice & { group?: unknown; blurb?: unknown };
    const group: MapGroup =
      extra.group === 'start' || extra.group === 'yours' ? extra.group : 'official';
    return { id: choice.id, name: choice.name, group, blurb: typeof extra.blurb === 'string' ? extra.blurb : '' };
  });
  // Shown grouped, so the focus index follows the shown order.
  return MapGroups.flatMap((g) => rows.filter((row) => row.group === g.id));
}

/** Focus on the current map's row, else the default map's, else the first. */
export function pickerFocus(rows: readonly PickerRow[], currentId: string, defaultId: string): number {
  const current = rows.findIndex((row) => row.id === currentId);
  if (current >= 0) return current;
  return Math.max(0, rows.findIndex((row) => row.id === defaultId));
}

export type MatchOp = 'resume' | 'toMenu' | 'leaveEditor' | 'respawnHere' | 'retry';
export interface MatchAction {
  label: string;
  op: MatchOp;
}

export function pauseActions(fromEditor: boolean): MatchAction[] {
  return fromEditor
    ? [
        { label: 'Resume', op: 'resume' },
        { label: 'Back to editor', op: 'toMenu' },
        { label: 'Quit to menu', op: 'leaveEditor' },
      ]
    : [
        { label: 'Resume', op: 'resume' },
        { label: 'Quit to menu', op: 'toMenu' },
      ];
}

export function resultActions(
  hud: Pick<HudState, 'mode' | 'resultKey' | 'netHostLeft' | 'netAlone'>,
): MatchAction[] {
  // Online, a rematch is offered only when one can happen: never without the host, and a host
  // left alone goes back to its lobby to wait for players.
  if (hud.mode === 'duel-online' && hud.netHostLeft) return [{ label: 'Back to menu', op: 'toMenu' }];
  if (hud.mode === 'duel-online' && hud.netAlone) {
    return [
      { label: 'Back to lobby', op: 'retry' },
      { label: 'Menu', op: 'toMenu' },
    ];
  }
  if (isFatalFall(hud)) {
    return [
      { label: 'Respawn', op: 'respawnHere' },
      { label: 'Retry floor', op: 'retry' },
      { label: 'Menu', op: 'toMenu' },
    ];
  }
  return [
    { label: hud.mode === 'ascent' ? 'Retry' : 'Rematch', op: 'retry' },
    { label: 'Menu', op: 'toMenu' },
  ];
}
