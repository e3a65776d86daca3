// A focusable list row (label over blurb, play triangle when focused) and the focus scroll.
import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { PlayIcon } from './icons';

let lastPointer: { x: number; y: number } | null = null;

/**
 * Hover focus follows real pointer movement only: a dialog that opens under a resting pointer
 * keeps the focus it starts with, even when the browser reports a move at the same spot.
 */
export function hoverFocus(focus: (() => void) | undefined): ((event: MouseEvent) => void) | undefined {
  if (!focus) return undefined;
  return (event) => {
    const moved = lastPointer === null || lastPointer.x !== event.clientX || lastPointer.y !== event.clientY;
    lastPointer = { x: event.clientX, y: event.clientY };
    if (moved) focus();
  };
}

export function Row(props: {
  focused: boolean;
  label: ComponentChildren;
  blurb?: ComponentChildren;
  onHover?: () => void;
  onClick: () => void;
  id?: string;
}): JSX.Element {
  const ref = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (props.focused) ref.current?.scrollIntoView?.({ block: 'nearest' });
  }, [props.focused]);
  return (
    <button
      ref={ref}
      type="button"
      class={`row${props.focused ? ' focused' : ''}`}
      data-id={props.id}
      onMouseMove={hoverFocus(props.onHover)}
      onClick={props.onClick}
    >
      <span class="row-text">
        <span class="row-label display">{props.label}</span>
        {props.blurb ? <span class="row-blurb">{props.blurb}</span> : null}
      </span>
      <PlayIcon class="row-play" />
    </button>
  );
}

export function Kicker(props: { children: ComponentChildren; accent?: boolean }): JSX.Element {
  return <p class={`kicker${props.accent ? ' accent' : ''}`}>{props.children}</p>;
}

export function Hint(props: { children: ComponentChildren }): JSX.Element {
  return <p class="hint">{props.children}</p>;
}
