// A slot's shape (circle, triangle, square, diamond) as a small inline mark in the slot's colour
// with a dark rim, drawn beside its name and counts so that no one has to tell slots apart by
// colour alone. The same shapes sit on the archers' aim rings in the match.
import type { JSX } from 'preact';

import type { SlotLook } from '../shell-api';

function outline(shape: SlotLook['shape']): JSX.Element {
  switch (shape) {
    case 'triangle':
      return <polygon points="8,1.5 14.5,14 1.5,14" />;
    case 'square':
      return <rect x="2.5" y="2.5" width="11" height="11" />;
    case 'diamond':
      return <polygon points="8,1 15,8 8,15 1,8" />;
    default:
      return <circle cx="8" cy="8" r="6" />;
  }
}

/** The mark of `look`, `size` CSS long (1em by default, so it follows the text beside it). */
export function ShapeMark(props: { look: SlotLook; size?: string }): JSX.Element {
  const size = props.size ?? '1em';
  return (
    <svg
      class="shape-mark"
      data-shape={props.look.shape}
      viewBox="0 0 16 16"
      width={size}
      height={size}
      fill={props.look.hex}
      stroke="#08090c"
      stroke-width="1.6"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {outline(props.look.shape)}
    </svg>
  );
}

/** The mark where the record shows shapes; nothing otherwise. */
export function SlotMark(props: { look: SlotLook; shown: boolean; size?: string }): JSX.Element | null {
  return props.shown ? <ShapeMark look={props.look} {...(props.size ? { size: props.size } : {})} /> : null;
}
