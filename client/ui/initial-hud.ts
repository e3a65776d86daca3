// The HUD the screens show before the shell's first push. The page module cannot import the
// shared `defaultHud` at run time without esbuild splitting it into a third module, so the
// defaults are repeated here; a unit test keeps both in step.
import type { HudState } from '../shell-api';

export function initialHud(): HudState {
  return {
    screen: 'menu',
    mode: 'ascent',
    floor: 1,
    floors: 5,
    score: 0,
    best: 0,
    p1hp: 2,
    p1max: 2,
    p2hp: 0,
    p2max: 2,
    p1arrow: 'bolt',
    p2arrow: 'bolt',
    p1stocks: 3,
    p2stocks: 5,
    pads: 0,
    banner: '',
    result: '',
    resultKey: '',
    difficulty: 4,
    floorName: '',
    combo: 0,
    unlocked: ['bolt'],
    p2active: false,
    fighters: [],
    lobbySeats: [0, 1, 2, 3].map((slot) => ({ slot, filled: false, you: slot === 0 })),
    canStart: false,
    netRole: null,
    netCode: '',
    netStatus: 'idle',
    netRtt: null,
    netError: '',
    netDirect: false,
    clock: 0,
    sudden: false,
    streak: 0,
    showClock: false,
    killGoal: 0,
    deathSplash: null,
  };
}
