// How to play: the eleven points, naming the player's own keys and buttons.
import type { JSX } from 'preact';

import { Hint } from './rows';
import type { Screens } from './screens';
import { howToPoints } from './control-texts';

export function HowToPlay(props: { screens: Screens }): JSX.Element {
  return (
    <>
      <h2 class="dialog-title">How to play</h2>
      <ol class="list scroll how-list">
        {howToPoints(props.screens.controls.controls, props.screens.controls.layout).map((point) => (
          <li key={point}>{point}</li>
        ))}
      </ol>
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => props.screens.back()}>
          Back
        </button>
        <Hint>A or B back</Hint>
      </div>
    </>
  );
}
