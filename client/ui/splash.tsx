// The kill splash: the scorer's colour, their kill count landing big, and the board of every
// fighter's kills. Keyed by the splash's id, so a new splash plays afresh.
import type { JSX } from 'preact';

import type { DeathSplash, HudState } from '../shell-api';
import { SlotMark } from './shape-mark';
import { slotLook } from './tables';

export function KillSplash(props: { splash: DeathSplash; hud: Pick<HudState, 'palette' | 'shapeMarks'> }): JSX.Element {
  const { splash, hud } = props;
  const color = slotLook(hud, splash.slot);
  return (
    <div class="splash" style={{ '--c': color.hex, '--rgb': color.rgb }} aria-live="polite">
      <div class="splash-glow" />
      <div class="splash-body">
        <p class="splash-name">
          <SlotMark look={color} shown={hud.shapeMarks} size="0.9em" />
          {color.name}
        </p>
        <p class="splash-kills display">{splash.kills}</p>
        <p class="splash-word">{splash.kills === 1 ? 'Kill' : 'Kills'}</p>
        <div class="splash-board">
          {splash.board.map((entry, i) => {
            const c = slotLook(hud, entry.slot);
            return (
              <span
                key={entry.slot}
                class={`splash-chip${entry.slot === splash.slot ? ' scorer' : ''}`}
                style={{ '--c': c.hex, '--rgb': c.rgb, '--d': `${70 + 40 * i}ms` }}
              >
                {hud.shapeMarks ? <SlotMark look={c} shown /> : <span class="dot" />}
                {c.name}
                <b>{entry.kills}</b>
              </span>
            );
          })}
        </div>
      </div>
    </div>
  );
}
