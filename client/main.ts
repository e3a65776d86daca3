// The page's entry: starts compiling the WebAssembly core, loading the menu's pictures and loading
// the game module at once, takes over the served first paint with the screens layer, and hands the
// game's shell to the screens when it runs. The served page already shows the menu, so the
// takeover waits until it has painted and the loads are under way.
import { compileCore } from './platform/core-compile';
import { followShareLinks } from './ui/designer-link';
import { FirstScreenPictures, startPictureLoads } from './platform/picture-loads';
import { pageStyleApplied } from './platform/style-sheet';
import { gamepadPolling } from './ui/gamepad';
import { listenKeys } from './ui/keyboard';
import { mountScreens } from './ui/mount';
import { linkedRecording } from './platform/recording-store';
import { attachRecordings, noticeRecording } from './ui/recordings';
import { keepRoomInAddress } from './ui/room-address';
import { Screens } from './ui/screens';
import { TestHook, wantsScreensAlone, wantsTestHook } from './ui/test-hook';

const screens = new Screens();
const hook = wantsTestHook() ? new TestHook(screens) : null;
hook?.publish();

const screensAlone = hook !== null && wantsScreensAlone();
if (!screensAlone) {
  void compileCore().catch(() => undefined); // the core's loader retries
  startPictureLoads(FirstScreenPictures);
}
const gameModule = screensAlone ? null : import('./game');
// The page paints its loading screen before its style sheet is in; the screens behind it wait.
const styled = pageStyleApplied();

// The served menu paints before mounting the screens takes the page's thread. A hidden page
// paints nothing: no wait.
const firstPaint = new Promise<void>((done) => {
  if (document.visibilityState !== 'visible') done();
  else requestAnimationFrame(() => setTimeout(done, 0));
});

// The pictures that only matches and the designer draw take the connection once the menu has made
// its entrance: the first screen is whole before anything else loads.
let menuShown = (): void => undefined;
const firstScreenShown = new Promise<void>((done) => {
  menuShown = done;
});

/** Settles when the ready menu's entrance has played (at once without one, at most 3 s on). */
async function menuEntrance(): Promise<void> {
  const entrance = async (): Promise<void> => {
    // The screens show the ready menu within a frame or two of being told.
    for (let frame = 0; frame < 10 && document.querySelector('#screens .menu:not(.ready)'); frame++) {
      await new Promise((done) => requestAnimationFrame(done));
    }
    const parts = [...document.querySelectorAll('#screens .menu.ready .enter')];
    await Promise.allSettled(parts.flatMap((part) => part.getAnimations()).map((played) => played.finished));
  };
  await Promise.race([entrance(), new Promise((done) => setTimeout(done, 3000))]);
}

/** The link's join code has been read: the address may follow the page's room from now on. */
let followingRoom = false;

async function start(): Promise<void> {
  if (!gameModule) {
    await styled;
    screens.markReady();
    return;
  }
  try {
    const game = await gameModule;
    const shell = await game.startGame({
      onProgress: (done, total) => screens.setProgress(done, total),
      onWait: (waiting) => screens.setWaiting(waiting),
      firstScreenShown,
      onHud: (state) => {
        if (!hook?.pinned) screens.setHud(state);
        if (followingRoom) keepRoomInAddress(state);
      },
    });
    const shown = hook ? hook.wrap(shell) : shell;
    screens.attach(shown);
    attachRecordings(shell.recordings, () => shell.toMenu());
    // A match's share link ("/#watch=…") opens straight into its playback, now or when pasted.
    const watchLinked = (): void => {
      const linkedMatch = linkedRecording(window.location.hash);
      if (!linkedMatch || !shell.recordings) return;
      void shell.recordings.watchPacked(linkedMatch).then((refused) => {
        if (refused) noticeRecording(refused);
      });
    };
    watchLinked();
    window.addEventListener('hashchange', watchLinked);
    // A share link ("/#arena=…") opens the designer with its arena, now or when one is pasted.
    followShareLinks(shown, () => ['menu', 'editor'].includes(screens.hud.screen));
    screens.joinFromLink(window.location.search);
    // From here on the address names the room this page is in, and only while it is in it.
    followingRoom = true;
  } catch (error) {
    console.error('[belvane] start failed', error);
  } finally {
    // The loading screen leaves also when the start failed: the menu stays usable.
    await styled;
    screens.markReady();
    void menuEntrance().then(menuShown);
  }
}

void start();

// Mounting renders every screen once: let the game's loads start and the menu paint first.
void Promise.allSettled([gameModule, firstPaint]).then(() => {
  const root = document.getElementById('screens');
  if (root) mountScreens(root, screens);
  listenKeys(screens);
  gamepadPolling(screens);
  void screens.host.probe();
});
