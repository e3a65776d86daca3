// The dialog card shared by every dialog: a centred card over a dimming backdrop that enters in
// 0.25 s and, once closed, stays 180 ms for its leave (no time at all under reduced motion).
import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useReducer, useRef } from 'preact/hooks';

export const DialogLinger = 180; // ms a closed dialog stays on screen for its leave

export function prefersReducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export interface DialogProps {
  open: boolean;
  size: 'small' | 'large';
  label: string;
  /** What a click on the backdrop does; none leaves the backdrop inert. */
  onDismiss?: (() => void) | undefined;
  class?: string;
  /** Called only while open; the last content is kept for the leave. */
  render: () => ComponentChildren;
}

export function Dialog(props: DialogProps): JSX.Element | null {
  const content = useRef<ComponentChildren>(null);
  const wasOpen = useRef(false);
  const leaving = useRef(false);
  const [, redraw] = useReducer((n: number) => n + 1, 0);

  if (props.open) {
    content.current = props.render();
    wasOpen.current = true;
    leaving.current = false;
  } else if (wasOpen.current) {
    wasOpen.current = false;
    leaving.current = true;
  }

  useEffect(() => {
    if (props.open || !leaving.current) return undefined;
    const timer = setTimeout(
      () => {
        leaving.current = false;
        content.current = null;
        redraw(0);
      },
      prefersReducedMotion() ? 0 : DialogLinger,
    );
    return () => clearTimeout(timer);
  }, [props.open]);

  if (!props.open && !leaving.current) return null;
  const dismiss = props.open ? props.onDismiss : undefined;
  return (
    <div
      class={`dialog-layer${props.open ? '' : ' leaving'}${props.class ? ` ${props.class}` : ''}`}
      role="dialog"
      aria-modal="true"
      aria-label={props.label}
    >
      <div
        class="backdrop"
        aria-label={props.onDismiss ? 'Close' : undefined}
        onClick={dismiss ? () => dismiss() : undefined}
      />
      <section class={`card card-${props.size}`}>{content.current}</section>
    </div>
  );
}
