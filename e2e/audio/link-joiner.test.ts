// A guest who joins by link has pressed nothing before the match, so the browser keeps its
// audio suspended; its first key, click or touch anywhere on the page must start it. The guests
// run in a Chromium of their own that asks for a gesture before audio, as browsers do for
// players (the shared test browser lets every page play), and join a room hosted in the shared one.
// Chromium itself starts a held context at the first gesture, so this checks what the player gets
// there; the page's own unlock on any press (client/audio/gesture-unlock.ts, tested on its own) is
// for engines that start audio only from a gesture's handler, as Safari does.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chromium, type Browser, type Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import { host, openGamePage } from '../net/online-page';

const session = hostAndBrowser();

/**
 * What the guest page tells the test, from a script of its own: every change of its online
 * status, its audio context's state, whether it has had a user's activation and whether an
 * entrance is still playing (the lobby grows into place: a press during it may miss the card
 * and close the lobby), as console lines "link-joiner <status> <audio> <activated> <moving>".
 * The test may not ask the page itself: the driver's calls into a page count as a gesture in
 * Chromium and would start the audio.
 */
function report(): void {
  let last = '';
  setInterval(() => {
    const game = (window as unknown as { belvane?: { dump(): { netStatus: string }; test: { audio(): unknown } } })
      .belvane;
    if (!game) return;
    const audio = game.test.audio() as { ctx: { state: string } | null };
    const activated = navigator.userActivation.hasBeenActive;
    const moving = document
      .getAnimations()
      .some((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity);
    const line = `link-joiner ${game.dump().netStatus} ${audio.ctx?.state ?? 'none'} ${activated} ${moving ? 'moving' : 'still'}`;
    if (line !== last) console.log((last = line));
  }, 25);
}

/** Resolves with the first report line that `wanted` accepts, or fails with the last one seen. */
function reported(lines: string[], page: Page, wanted: (line: string) => boolean, what: string): Promise<string> {
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`${what}: last report "${lines.at(-1)}"`)), 20_000);
    const check = (): void => {
      const found = lines.find(wanted);
      if (!found) return;
      clearTimeout(timer);
      page.off('console', check);
      done(found);
    };
    page.on('console', check);
    check();
  });
}

const gestures: { name: string; touch?: boolean; press(page: Page): Promise<void> }[] = [
  {
    name: 'a key',
    press: async (page) => {
      await page.keyboard.down('KeyQ');
      await page.waitForTimeout(100);
      await page.keyboard.up('KeyQ');
    },
  },
  // On the lobby's text, where a press does nothing else (the lobby is a dialog over the menu).
  { name: 'a click', press: (page) => page.mouse.click(500, 356) },
  { name: 'a touch', touch: true, press: (page) => page.touchscreen.tap(500, 356) },
];

test('a guest who came by link hears the game from its first key, click or touch anywhere', async () => {
  const strict = await chromium.launch({
    executablePath: process.env['CHROMIUM'] ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--autoplay-policy=document-user-activation-required'],
  });
  try {
    await joinAndPress(strict);
  } finally {
    await strict.close();
  }
});

async function joinAndPress(strict: Browser): Promise<void> {
  const hostPage = await openGamePage(session.browser, '/?ice=none');
  const code = await host(hostPage);
  for (const { name, touch, press } of gestures) {
    const context = await strict.newContext({ viewport: { width: 1000, height: 600 }, hasTouch: touch === true });
    const page = await context.newPage();
    const problems: string[] = [];
    const lines: string[] = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('console', (message) => {
      if (message.text().startsWith('link-joiner ')) lines.push(message.text());
    });
    await page.addInitScript(report);
    await page.goto(`${origin}/?join=${code}&ice=none`);
    // In the room with the lobby in place, its audio made by the join and held by the browser:
    // nothing was pressed.
    const settled = 'link-joiner connected suspended false still';
    await reported(lines, page, (line) => line === settled, `${name}: in the room`);
    await press(page);
    await reported(lines, page, (line) => line.startsWith('link-joiner connected running true'), `${name}: sound`);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
  await hostPage.page.context().close();
}
