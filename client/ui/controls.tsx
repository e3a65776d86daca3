// Options → Controls: the tabs of the two keyboard players and the pad, a row per action with its
// two cells, "Stick aims" and "Reset to defaults". A cell shows its key as the keyboard labels
// it, marked when the other keyboard player binds the same key.
import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { ControlsTabs, type ControlsScreen } from './controls-screen';
import { BindingsPerAction, padButtonName } from './controls-table';
import { GearIcon } from './icons';
import { Hint } from './rows';

function prompt(c: ControlsScreen): string {
  const capture = c.capture;
  if (!capture) return '';
  const action = c.rows()[capture.action]?.label ?? '';
  return capture.device === 'pad'
    ? `Press a pad button for ${action}.`
    : `Press a key for ${action}. Esc cancels, Backspace clears.`;
}

function Cell(props: { c: ControlsScreen; action: number; cell: number; focused: boolean }): JSX.Element {
  const { c, action, cell } = props;
  const value = c.cells(action)[cell];
  const waiting = c.capture?.action === action && c.capture.cell === cell;
  const code = typeof value === 'string' ? value : null;
  const taken = code !== null && c.takenByOther(code);
  const other = c.tab === 0 ? 'P2' : 'P1';
  const text =
    waiting ? '…' : value === undefined ? '—' : typeof value === 'string' ? c.label(value) : padButtonName(value);
  return (
    <button
      type="button"
      class={`button key-cell${props.focused ? ' focused' : ''}${waiting ? ' waiting' : ''}${taken ? ' taken' : ''}${
        value === undefined ? ' empty' : ''
      }`}
      data-action={action}
      data-cell={cell}
      title={taken ? `Also ${other === 'P2' ? 'player 2' : 'player 1'}'s key: in a two-keyboard duel it is player 2's` : undefined}
      onClick={() => c.pickCell(action, cell)}
    >
      <span class="key-name">{text}</span>
      {taken && !waiting ? <span class="key-tag">{other}</span> : null}
    </button>
  );
}

function ActionRow(props: { c: ControlsScreen; action: number; label: string }): JSX.Element {
  const { c, action } = props;
  const ref = useRef<HTMLDivElement>(null);
  const focused = c.focusedAction() === action;
  useEffect(() => {
    if (focused) ref.current?.scrollIntoView?.({ block: 'nearest' });
  }, [focused]);
  return (
    <div ref={ref} class={`binding-row${focused ? ' focused' : ''}`} data-row={action}>
      <span class="binding-label">{props.label}</span>
      {Array.from({ length: BindingsPerAction }, (_, cell) => (
        <Cell key={cell} c={c} action={action} cell={cell} focused={focused && c.column === cell} />
      ))}
    </div>
  );
}

export function Controls(props: { controls: ControlsScreen }): JSX.Element {
  const c = props.controls;
  const waiting = prompt(c);
  const intro =
    c.tab === 2
      ? 'Buttons of every pad, in the standard layout. Sticks and d-pad stay as they are.'
      : c.tab === 1
        ? 'Player 2 plays on this keyboard in a local duel without a second pad.'
        : 'Up to two keys per action. A key used elsewhere swaps places.';
  return (
    <>
      <p class="kicker accent with-icon">
        <GearIcon size={16} />
        <span>Options</span>
      </p>
      <h2 class="dialog-title">Controls</h2>
      <p class={`dialog-text controls-status${waiting ? ' waiting' : ''}`} role="status">
        {waiting || c.status || intro}
      </p>
      <div class="controls-tabs" role="tablist">
        {ControlsTabs.map((name, i) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={c.tab === i ? 'true' : 'false'}
            class={`button tab${c.tab === i ? ' on' : ''}${c.focus === 0 && c.tab === i ? ' focused' : ''}`}
            onClick={() => {
              c.focus = 0;
              c.setTab(i as 0 | 1 | 2);
            }}
          >
            {name}
          </button>
        ))}
      </div>
      <div class="list scroll controls-list">
        {c.rows().map((row, i) => (
          <ActionRow key={`${c.tab}-${row.id}`} c={c} action={i} label={row.label} />
        ))}
      </div>
      {c.capture ? (
        <div class="dialog-actions two">
          <button type="button" class="button" onClick={() => c.clearCaptured()}>
            Clear
          </button>
          <button type="button" class="button" onClick={() => c.cancel()}>
            Cancel
          </button>
        </div>
      ) : (
        <div class="dialog-actions two">
          <button
            type="button"
            class={`button${c.stickAims ? ' on' : ''}${c.focus === c.stickEntry ? ' focused' : ''}`}
            data-setting="stickAims"
            aria-pressed={c.stickAims ? 'true' : 'false'}
            onClick={() => c.pickEntry(c.stickEntry)}
          >
            Stick aims: {c.stickAims ? 'On' : 'Off'}
          </button>
          <button
            type="button"
            class={`button${c.focus === c.resetEntry ? ' focused' : ''}`}
            onClick={() => c.pickEntry(c.resetEntry)}
          >
            Reset to defaults
          </button>
        </div>
      )}
      <div class="dialog-foot">
        <button type="button" class="button" onClick={() => c.close()}>
          Back
        </button>
        <Hint>A rebind · LB/RB tab · B back</Hint>
      </div>
    </>
  );
}
