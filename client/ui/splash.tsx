// The kill splash: the scorer's colour, their kill count landing big, and the board of every
// fighter's kills. Keyed by the splash's id, so a new splash plays afresh.
import type { JSX } from 'preact';

import type { DeathSplash } from '../shell-api';
import { playerColor } from './tables';

export function KillSplash(props: { splash: DeathSplash }): JSX.Element {
  const { splash } = props;
  const color = playerColor(splash.slot);
  return (
    <div class="splash" style={{ '--c': color.hex, '--rgb': color.rgb }} aria-live="polite">
      <div class="splash-glow" />
      <div class="splash-body">
        <p class="splash-name">{color.name}</p>
        <p class="splash-kills display">{splash.kills}</p>
        <p class="splash-word">{splash.kills === 1 ? 'Kill' : 'Kills'}</p>
        <div class="splash-board">
          {splash.board.map((entry, i) => {
            const c = playerColor(entry.slot);
            return (
              <span
                key={entry.slot}
                class={`splash-chip${entry.slot === splash.slot ? ' scorer' : ''}`}
                style={{ '--c': c.hex, '--rgb': c.rgb, '--d': `${70 + 40 * i}ms` }}
              >
                <span class="dot" />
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
