// The pause and results dialogs: their actions as buttons, the focused one inverted.
import type { JSX } from 'preact';

import type { HudState } from '../shell-api';
import { resultBody } from './format';
import type { MatchAction } from './nav';
import { WatchAgain } from './recordings';
import { Hint, hoverFocus } from './rows';
import type { Screens } from './screens';
import { SlotMark } from './shape-mark';
import { slotLook } from './tables';

function Actions(props: { screens: Screens; actions: MatchAction[] }): JSX.Element {
  const s = props.screens;
  return (
    <div class="dialog-actions stack">
      {props.actions.map((action, i) => (
        <button
          key={action.label}
          type="button"
          class={`button wide${s.listFocus === i ? ' focused' : ''}`}
          onMouseMove={hoverFocus(() => s.focusList(i))}
          onClick={() => s.matchAction(action)}
        >
          {action.label}
        </button>
      ))}
    </div>
  );
}

export function PauseDialog(props: { screens: Screens }): JSX.Element {
  return (
    <>
      <h2 class="dialog-title">Paused</h2>
      <Actions screens={props.screens} actions={props.screens.pauseActions()} />
      <Hint>A select · B resume</Hint>
    </>
  );
}

/** The slot a result names ("p0" … "p3"), or null. */
function winnerSlot(hud: HudState): number | null {
  const match = /^p([0-3])$/.exec(hud.resultKey);
  return match ? Number(match[1]) : null;
}

/** A duel's kills by fighter: each one's colour, shape where shown, name and count. */
function ResultBoard(props: { hud: HudState }): JSX.Element | null {
  const { hud } = props;
  if (hud.killGoal <= 0 || hud.fighters.length < 2) return null;
  return (
    <div class="result-board">
      {hud.fighters.map((fighter) => {
        const look = slotLook(hud, fighter.slot);
        return (
          <span
            key={fighter.slot}
            class="result-chip"
            style={{ '--c': look.hex, '--rgb': look.rgb }}
            data-slot={fighter.slot}
          >
            {hud.shapeMarks ? <SlotMark look={look} shown /> : <span class="dot" />}
            {look.name}
            <b>{fighter.kills}</b>
          </span>
        );
      })}
    </div>
  );
}

export function ResultsDialog(props: { screens: Screens }): JSX.Element {
  const hud = props.screens.hud;
  const winner = winnerSlot(hud);
  return (
    <>
      <h2 class="dialog-title">
        {winner !== null && hud.result ? (
          <SlotMark look={slotLook(hud, winner)} shown={hud.shapeMarks} size="0.8em" />
        ) : null}
        {hud.result || 'Done'}
      </h2>
      <p class="dialog-text">{resultBody(hud)}</p>
      <ResultBoard hud={hud} />
      {hud.fighters.some((f) => f.left) ? (
        <p class="result-left">
          {hud.fighters
            .filter((f) => f.left)
            .map((f) => (
              <span key={f.slot} data-slot={f.slot} style={{ color: slotLook(hud, f.slot).hex }}>
                {`P${f.slot + 1} left`}
              </span>
            ))}
        </p>
      ) : null}
      <Actions screens={props.screens} actions={props.screens.resultActions()} />
      <WatchAgain />
      <Hint>A select · B menu</Hint>
    </>
  );
}
