// The join dialog: five digit boxes over an invisible numeric field that keeps only digits.
import type { JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { filterJoinCode, joinCodeLine } from './format';
import type { Screens } from './screens';

export function JoinDialog(props: { screens: Screens }): JSX.Element {
  const s = props.screens;
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const code = s.joinCode;
  return (
    <>
      <h2 class="dialog-title">Join a friend</h2>
      <p class="dialog-text">Enter the 5-digit code they shared.</p>
      <div class="code-boxes">
        {[0, 1, 2, 3, 4].map((i) => {
          const digit = code[i];
          const state = digit !== undefined ? ' filled' : i === code.length ? ' next' : '';
          return (
            <span key={i} class={`code-box display${state}`} aria-hidden="true">
              {digit ?? (i === code.length ? '·' : '')}
            </span>
          );
        })}
        <input
          ref={field}
          class="code-field"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          maxLength={5}
          aria-label="Join code"
          value={code}
          onInput={(event) => {
            const input = event.currentTarget;
            const digits = filterJoinCode(input.value);
            if (input.value !== digits) input.value = digits;
            s.setJoinCode(digits);
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              event.stopPropagation();
              s.join();
            } else if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              s.closeDialog();
            }
          }}
        />
      </div>
      <p class="code-line">{joinCodeLine(code)}</p>
      <div class="dialog-actions">
        <button type="button" class="button primary" disabled={code.length !== 5} onClick={() => s.join()}>
          Join match
        </button>
        <button type="button" class="button" onClick={() => s.closeDialog()}>
          Back
        </button>
      </div>
    </>
  );
}
