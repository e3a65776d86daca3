// Options: the twenty mutators with "Enable all" and "None", the pad rumble and final-kill
// replay switches, how the archers are told apart (the colour palette and the shape marks), and
// the way to Options → Controls.
import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { GearIcon } from './icons';
import { MutatorCatalog, type MutatorInfo } from './mutators';
import { Hint } from './rows';
import { ControlsEntry, entryIndex, OptionSwitches } from './options-model';
import type { Screens } from './screens';
import { ShapeMark } from './shape-mark';
import { ColourVisionChoices } from './tables';

function MutatorRow(props: { mutator: MutatorInfo; on: boolean; focused: boolean; onClick: () => void }): JSX.Element {
  const ref = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (props.focused) ref.current?.scrollIntoView?.({ block: 'nearest' });
  }, [props.focused]);
  return (
    <button
      ref={ref}
      type="button"
      class={`mutator${props.focused ? ' focused' : ''}${props.on ? ' on' : ''}`}
      data-id={props.mutator.id}
      aria-pressed={props.on ? 'true' : 'false'}
      onClick={props.onClick}
    >
      <span class="badge">{props.on ? 'On' : 'Off'}</span>
      <span class="row-text">
        <span class="mutator-name">{props.mutator.name}</span>
        <span class="row-blurb">{props.mutator.description}</span>
      </span>
    </button>
  );
}

/** "Colour vision" (steps through the palettes) and "Shape marks", with the four slots as they show. */
function ColourRows(props: { screens: Screens; first: number }): JSX.Element {
  const s = props.screens;
  const { first } = props;
  const marks = entryIndex('shapeMarks');
  const hud = s.hud;
  const vision = ColourVisionChoices.find((choice) => choice.id === hud.colourVision) ?? ColourVisionChoices[0];
  return (
    <>
      <div class="dialog-actions two">
        <button
          type="button"
          class={`button${s.listFocus === first ? ' focused' : ''}`}
          data-setting="colourVision"
          data-value={hud.colourVision}
          onClick={() => s.optionsEntry(first)}
        >
          Colour vision: {vision?.label}
        </button>
        <button
          type="button"
          class={`button${hud.shapeMarks ? ' on' : ''}${s.listFocus === marks ? ' focused' : ''}`}
          data-setting="shapeMarks"
          aria-pressed={hud.shapeMarks ? 'true' : 'false'}
          onClick={() => s.optionsEntry(marks)}
        >
          Shape marks: {hud.shapeMarks ? 'On' : 'Off'}
        </button>
      </div>
      <p class="palette-preview" aria-label="Archers">
        {hud.palette.map((look, slot) => (
          <span key={slot} class="palette-slot" style={{ color: look.hex }} data-slot={slot}>
            {hud.shapeMarks ? <ShapeMark look={look} /> : <span class="dot" style={{ background: look.hex }} />}
            {look.name}
          </span>
        ))}
      </p>
    </>
  );
}

export function Options(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const switches = entryIndex('switch');
  const colours = entryIndex('colourVision');
  const enableAll = entryIndex('enableAll');
  const none = entryIndex('none');
  return (
    <>
      <p class="kicker accent with-icon">
        <GearIcon size={16} />
        <span>Mutators</span>
      </p>
      <h2 class="dialog-title">Options</h2>
      <p class="dialog-text">Turn these on before a match. They stack.</p>
      <div class="list scroll options-list">
        {MutatorCatalog.map((mutator, i) => (
          <MutatorRow
            key={mutator.id}
            mutator={mutator}
            on={s.rules[mutator.id] === true}
            focused={s.listFocus === i}
            onClick={() => s.optionsEntry(i)}
          />
        ))}
      </div>
      <div class="dialog-actions two">
        {OptionSwitches.map(([key, label], k) => (
          <button
            key={key}
            type="button"
            class={`button${s.setting(key) ? ' on' : ''}${s.listFocus === switches + k ? ' focused' : ''}`}
            data-setting={key}
            aria-pressed={s.setting(key) ? 'true' : 'false'}
            onClick={() => s.optionsEntry(switches + k)}
          >
            {label}: {s.setting(key) ? 'On' : 'Off'}
          </button>
        ))}
      </div>
      <ColourRows screens={s} first={colours} />
      <div class="dialog-actions two">
        <button
          type="button"
          class={`button${s.listFocus === enableAll ? ' focused' : ''}`}
          onClick={() => s.optionsEntry(enableAll)}
        >
          Enable all
        </button>
        <button
          type="button"
          class={`button${s.listFocus === none ? ' focused' : ''}`}
          onClick={() => s.optionsEntry(none)}
        >
          None
        </button>
      </div>
      <button
        type="button"
        class={`button controls-entry${s.listFocus === ControlsEntry ? ' focused' : ''}`}
        onClick={() => s.optionsEntry(ControlsEntry)}
      >
        Controls
      </button>
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => s.back()}>
          Back
        </button>
        <Hint>A toggle · B back</Hint>
      </div>
    </>
  );
}
