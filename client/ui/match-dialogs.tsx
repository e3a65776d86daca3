// The pause and results dialogs: their actions as buttons, the focused one inverted.
import type { JSX } from 'preact';

import { resultBody } from './format';
import type { MatchAction } from './nav';
import { Hint, hoverFocus } from './rows';
import type { Screens } from './screens';
import { playerColor } from './tables';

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

export function ResultsDialog(props: { screens: Screens }): JSX.Element {
  const hud = props.screens.hud;
  return (
    <>
      <h2 class="dialog-title">{hud.result || 'Done'}</h2>
      <p class="dialog-text">{resultBody(hud)}</p>
      {hud.fighters.some((f) => f.left) ? (
        <p class="result-left">
          {hud.fighters
            .filter((f) => f.left)
            .map((f) => (
              <span key={f.slot} data-slot={f.slot} style={{ color: playerColor(f.slot).hex }}>
                {`P${f.slot + 1} left`}
              </span>
            ))}
        </p>
      ) : null}
      <Actions screens={props.screens} actions={props.screens.resultActions()} />
      <Hint>A select · B menu</Hint>
    </>
  );
}
