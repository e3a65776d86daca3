// Polls the first standard-layout gamepad once per animation frame for menu navigation, and
// counts the connected pads for the menu's chip and the input devices. While Options → Controls
// waits for a pad button, the first button pressed since the previous frame is the answer.
import { PadNav, samplePad } from './pad-nav';
import type { Screens } from './screens';

function connectedPads(): Gamepad[] {
  try {
    const list = navigator.getGamepads?.() ?? [];
    return Array.from(list).filter((pad): pad is Gamepad => pad !== null && pad.connected);
  } catch {
    return [];
  }
}

/** The first button of `pad` held now and not at the previous poll, or −1. */
export function newlyPressed(pad: { buttons: readonly { pressed: boolean }[] } | null, before: boolean[]): number {
  let first = -1;
  const buttons = pad?.buttons ?? [];
  for (let i = 0; i < Math.max(buttons.length, before.length); i += 1) {
    const held = buttons[i]?.pressed === true;
    if (held && !before[i] && first < 0) first = i;
    before[i] = held;
  }
  return first;
}

export function gamepadPolling(screens: Screens): () => void {
  const nav = new PadNav();
  const held: boolean[] = [];
  const stopReset = screens.onScreenChange(() => nav.reset());
  let last = -1;
  let raf = 0;
  const frame = (now: number): void => {
    raf = requestAnimationFrame(frame);
    const dt = last < 0 ? 0 : (now - last) / 1000;
    last = now;
    const pads = connectedPads();
    screens.setPadCount(pads.length);
    const pad = pads.find((p) => p.mapping === 'standard') ?? null;
    const pressed = newlyPressed(pad, held);
    if (screens.controls.capturingPad()) {
      // The buttons bind rather than navigate; the navigation still follows them, quietly.
      nav.step(dt, samplePad(pad), false);
      if (pressed >= 0) screens.controls.captureButton(pressed);
      return;
    }
    const reading = screens.context() !== 'none';
    for (const action of nav.step(dt, samplePad(pad), reading)) screens.act(action, true);
  };
  raf = requestAnimationFrame(frame);
  return () => {
    cancelAnimationFrame(raf);
    stopReset();
  };
}
