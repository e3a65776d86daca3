// On-screen controls for touch screens and narrow pages: a stick whose horizontal position is the
// move value and whose position is handed over whole (the core aims with it when "Stick aims" is
// on), and Dodge, Jump and Shoot buttons. Everything is written into the touch record.
// Also the hint to turn an upright phone sideways.
import type { JSX } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

import type { TouchRecord } from '../shell-api';

export const StickTravel = 28; // px the knob moves from the centre at full deflection
export const TouchMaxWidth = 640; // px: narrower pages show the controls whatever the pointer
const CoarsePointer = '(pointer: coarse)'; // the main pointer is a finger: phones and tablets

const neutral = (): TouchRecord => ({
  moveX: 0,
  jump: false,
  shoot: false,
  dodge: false,
  drop: false,
  aimX: 0,
  aimY: 0,
  stickX: 0,
  stickY: 0,
});

/** A pointer's position across a box: −1 at one edge, +1 at the other, clamped. */
export function acrossBox(position: number, start: number, size: number): number {
  if (size <= 0) return 0;
  return Math.max(-1, Math.min(1, ((position - start) / size) * 2 - 1));
}

/** How the page is held, as far as the match overlays care. */
export interface TouchLayout {
  /** The on-screen controls show: on narrow pages, and wherever the main pointer is a finger. */
  controls: boolean;
  /** A touch device held upright: the arena is a strip across the middle. */
  upright: boolean;
}

export function touchLayout(width: number, height: number, coarse: boolean): TouchLayout {
  return { controls: coarse || width < TouchMaxWidth, upright: coarse && height > width };
}

function readLayout(): TouchLayout {
  const coarse = typeof matchMedia === 'function' && matchMedia(CoarsePointer).matches;
  return touchLayout(window.innerWidth, window.innerHeight, coarse);
}

export function useTouchLayout(): TouchLayout {
  const [layout, setLayout] = useState(readLayout);
  useEffect(() => {
    const update = (): void =>
      setLayout((old) => {
        const next = readLayout();
        return old.controls === next.controls && old.upright === next.upright ? old : next;
      });
    const query = typeof matchMedia === 'function' ? matchMedia(CoarsePointer) : null;
    window.addEventListener('resize', update);
    query?.addEventListener('change', update);
    return () => {
      window.removeEventListener('resize', update);
      query?.removeEventListener('change', update);
    };
  }, []);
  return layout;
}

/** A short note on an upright phone: the arena is bigger sideways. Dismissed for the page's life. */
export function TurnHint(props: { onDismiss: () => void }): JSX.Element {
  return (
    <div class="turn-hint" role="note">
      <span>Turn your phone sideways for a bigger arena</span>
      <button type="button" class="turn-hint-close" aria-label="Dismiss" onClick={props.onDismiss}>
        ×
      </button>
    </div>
  );
}

type ButtonKey = 'dodge' | 'jump' | 'shoot';

export function TouchControls(props: { write: (touch: TouchRecord) => void }): JSX.Element {
  const record = useRef<TouchRecord>(neutral());
  const stickPointer = useRef<number | null>(null);
  const [knob, setKnob] = useState<{ x: number; y: number } | null>(null);

  const write = (change: Partial<TouchRecord>): void => {
    record.current = { ...record.current, ...change };
    props.write({ ...record.current });
  };

  // Controls that leave the screen while held must not leave the archer running or shooting.
  // A layout effect, so the release is in place even if they leave before the next frame.
  useLayoutEffect(
    () => () => {
      const r = record.current;
      if (r.moveX !== 0 || r.stickX !== 0 || r.stickY !== 0 || r.jump || r.shoot || r.dodge) props.write(neutral());
    },
    [],
  );

  const moveStick = (event: PointerEvent): void => {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    const x = acrossBox(event.clientX, box.left, box.width);
    const y = acrossBox(event.clientY, box.top, box.height);
    setKnob({ x: x * StickTravel, y: y * StickTravel });
    write({ moveX: x, stickX: x, stickY: y });
  };
  const releaseStick = (event: PointerEvent): void => {
    if (stickPointer.current !== event.pointerId) return;
    stickPointer.current = null;
    setKnob(null);
    write({ moveX: 0, stickX: 0, stickY: 0 });
  };

  const button = (key: ButtonKey, label: string): JSX.Element => {
    const release = (): void => {
      if (record.current[key]) write({ [key]: false });
    };
    return (
      <button
        type="button"
        class={`touch-button${key === 'shoot' ? ' primary' : ''}`}
        data-touch={key}
        onPointerDown={(event) => {
          event.preventDefault();
          event.currentTarget.setPointerCapture?.(event.pointerId);
          write({ [key]: true });
        }}
        onPointerUp={release}
        onPointerCancel={release}
        onLostPointerCapture={release}
        onContextMenu={(event) => event.preventDefault()}
      >
        {label}
      </button>
    );
  };

  return (
    <div class="touch">
      <div
        class={`stick${knob ? ' held' : ''}`}
        data-touch="stick"
        onPointerDown={(event) => {
          event.preventDefault();
          stickPointer.current = event.pointerId;
          event.currentTarget.setPointerCapture?.(event.pointerId);
          moveStick(event);
        }}
        onPointerMove={(event) => {
          if (stickPointer.current === event.pointerId) moveStick(event);
        }}
        onPointerUp={releaseStick}
        onPointerCancel={releaseStick}
        onLostPointerCapture={releaseStick}
      >
        <span class="knob" style={{ transform: `translate(${knob?.x ?? 0}px, ${knob?.y ?? 0}px)` }} />
      </div>
      <div class="touch-buttons">
        {button('dodge', 'Dodge')}
        {button('jump', 'Jump')}
        {button('shoot', 'Shoot')}
      </div>
    </div>
  );
}
