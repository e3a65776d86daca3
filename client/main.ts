// The page's entry: takes over the served first paint with the screens layer, then loads the
// game module (the WebAssembly core and its pictures) and hands its shell to the screens.
import { gamepadPolling } from './ui/gamepad';
import { listenKeys } from './ui/keyboard';
import { mountScreens } from './ui/mount';
import { Screens } from './ui/screens';
import { TestHook, wantsTestHook } from './ui/test-hook';

const screens = new Screens();
const hook = wantsTestHook() ? new TestHook(screens) : null;
hook?.publish();

const root = document.getElementById('screens');
if (root) mountScreens(root, screens);
listenKeys(screens);
gamepadPolling(screens);

async function start(): Promise<void> {
  try {
    const game = await import('./game');
    const shell = await game.startGame({
      onProgress: (done, total) => screens.setProgress(done, total),
      onHud: (state) => {
        if (!hook?.pinned) screens.setHud(state);
      },
    });
    screens.attach(hook ? hook.wrap(shell) : shell);
  } catch (error) {
    console.error('[belvane] start failed', error);
  } finally {
    // The loading screen leaves also when the start failed: the menu stays usable.
    screens.markReady();
  }
}

void start();
