// The options screen's entries, in the order that focus moves through them: the twenty mutators,
// the pad rumble and final-kill replay switches, "Colour vision" and "Shape marks", "Enable all"
// and "None", then the way to Options → Controls. The screens (screens.ts) act on an entry by its
// kind and the options dialog (options.tsx) draws each by its place in this table, so neither
// counts positions of its own.
import type { ExtraSettingKey } from '../shell-api';
import { MutatorCatalog } from './mutators';

/** The options' switches, kept with the settings, in their order below the mutators. */
export const OptionSwitches = [
  ['rumble', 'Pad rumble'],
  ['killReplay', 'Final-kill replay'],
] as const satisfies readonly (readonly [ExtraSettingKey, string])[];

export type OptionsEntry =
  | { kind: 'mutator'; id: string }
  | { kind: 'switch'; key: ExtraSettingKey; label: string }
  | { kind: 'colourVision' }
  | { kind: 'shapeMarks' }
  | { kind: 'enableAll' }
  | { kind: 'none' }
  | { kind: 'controls' };

export const OptionsTable: readonly OptionsEntry[] = [
  ...MutatorCatalog.map((m): OptionsEntry => ({ kind: 'mutator', id: m.id })),
  ...OptionSwitches.map(([key, label]): OptionsEntry => ({ kind: 'switch', key, label })),
  { kind: 'colourVision' },
  { kind: 'shapeMarks' },
  { kind: 'enableAll' },
  { kind: 'none' },
  { kind: 'controls' },
];

/** How many entries focus moves through. */
export const OptionsEntries = OptionsTable.length;

/** The place of the first entry of a kind (-1 when there is none). */
export const entryIndex = (kind: OptionsEntry['kind']): number => OptionsTable.findIndex((e) => e.kind === kind);

/** The options entry that opens Options → Controls. */
export const ControlsEntry = entryIndex('controls');
