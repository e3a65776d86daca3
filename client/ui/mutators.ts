// The twenty mutators as the options screen lists them, in catalogue order: a copy of the core's
// catalogue (game/model/mutators.hpp), which mutators.test.ts holds equal to it. The screens
// need it before the core has loaded, and without one (the screens' own test page).

export interface MutatorInfo {
  id: string;
  name: string;
  description: string;
}

export const MutatorCatalog: readonly MutatorInfo[] = [
  { id: 'crown', name: 'Sudden-death crown', description: '90s rounds. Last 20s the floor shrinks, arrows one-hit, hold the crown 5s to win.' },
  { id: 'storm', name: 'Arrow storm', description: 'A whistle, then a rain of bolts. Hide under platforms.' },
  { id: 'traps', name: 'Trap tiles', description: 'Cracked wood collapses. Ice bursts a frost nova when you land.' },
  { id: 'dodgeStomp', name: 'Dodge stomp', description: 'Dodge through someone from above to stomp them.' },
  { id: 'gold', name: 'Last arrow', description: 'A golden arrow appears in the middle. One screen-wide pierce shot.' },
  { id: 'dark', name: 'Darkness', description: 'The crypt goes black. You see by aura and torchlight.' },
  { id: 'ghost', name: 'Mirror ghost', description: 'An echo of your last 8 seconds hunts you with your own moves.' },
  { id: 'streak', name: 'Kill-streak mutators', description: '2: seeking shots. 3: frost trail. 4: you explode on death.' },
  { id: 'pitLottery', name: 'Pit lottery', description: 'Falling off spins lava, wrap, launch, or steal a stock.' },
  { id: 'king', name: 'The King', description: 'Floor 5 summons a giant archer. Four stomps in six seconds to dethrone him.' },
  { id: 'moon', name: 'Moon hop', description: 'Gravity lets go. Jumps hang in the air and falls take forever.' },
  { id: 'vamp', name: 'Blood pact', description: 'A kill restores a heart. Keep the streak and you never stay wounded.' },
  { id: 'ice', name: 'Black ice', description: 'The floor is glass. You skate, slide, and stop when you want — if you can.' },
  { id: 'pixie', name: 'Pixie', description: 'Everyone shrinks. Tiny hitboxes, tiny auras, meaner aim.' },
  { id: 'titan', name: 'Titans', description: 'Archers swell. Huge bodies, huge presence, harder to miss.' },
  { id: 'bounce', name: 'Ricochet', description: 'Bolts rebound off brick and wood. Bank shots become the meta.' },
  { id: 'blink', name: 'Blink shot', description: 'A surviving hit swaps you with your target. Trade places mid-fight.' },
  { id: 'haste', name: 'Afterburners', description: 'Run faster. Arrows fly hotter. The whole arena speeds up.' },
  { id: 'wind', name: 'Crosswind', description: 'A shifting gale shoves everyone left, then right. Lean into it.' },
  { id: 'phoenix', name: 'Phoenix', description: 'Once per life, a killing blow becomes a burst and one last heart.' },
];
