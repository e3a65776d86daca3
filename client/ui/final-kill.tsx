// The "Final kill" banner, in the killer's colour, over the deciding kill as it plays again.
// A click or touch anywhere skips to the results (confirm and back go through the screens).
import type { JSX } from 'preact';
import { useEffect } from 'preact/hooks';

import type { SlotLook } from '../shell-api';
import { SlotMark } from './shape-mark';

export function FinalKillBanner(props: {
  slot: number;
  look: SlotLook;
  marks: boolean;
  onSkip: () => void;
}): JSX.Element {
  const { onSkip } = props;
  useEffect(() => {
    const skip = (): void => onSkip();
    window.addEventListener('pointerdown', skip);
    window.addEventListener('touchstart', skip);
    return () => {
      window.removeEventListener('pointerdown', skip);
      window.removeEventListener('touchstart', skip);
    };
  }, [onSkip]);
  const color = props.look;
  return (
    <div class="banner-layer final-kill" data-slot={props.slot}>
      <p class="banner display" style={{ color: color.hex }}>
        <SlotMark look={color} shown={props.marks} size="0.7em" />
        <span class="final-kill-word">Final kill</span>
      </p>
    </div>
  );
}
