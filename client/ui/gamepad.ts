// Polls the first standard-layout gamepad once per animation frame for menu navigation, and
// counts the connected pads for the menu's chip and the input devices.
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

export function gamepadPolling(screens: Screens): () => void {
  const nav = new PadNav();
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
    const reading = screens.context() !== 'none';
    for (const action of nav.step(dt, samplePad(pad), reading)) screens.act(action, true);
  };
  raf = requestAnimationFrame(frame);
  return () => {
    cancelAnimationFrame(raf);
    stopReset();
  };
}
