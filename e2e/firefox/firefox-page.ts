// Firefox for the browser tests: Debian's Firefox ESR driven over WebDriver BiDi by puppeteer-core,
// against the same real host as the Chromium tests (e2e/harness.ts). One Firefox per test file,
// a fresh browser context (own storage) per page. Pages are read through the game's automation
// object, as in the Chromium tests; keys, clicks and drags go through Firefox's own input.
import { after, before } from 'node:test';

import puppeteer, { type Browser, type Page } from 'puppeteer-core';

import { framesInPage } from '../game/game-page';
import { origin, startHost, type Host } from '../harness';

const firefoxPath = process.env['FIREFOX'] ?? '/usr/bin/firefox-esr';

/** Settings of the test profile: what a player's Firefox does, minus what a test machine lacks. */
const prefs = {
  // Peers on one machine meet over their real addresses: no mDNS names, loopback allowed.
  'media.peerconnection.ice.obfuscate_host_addresses': false,
  'media.peerconnection.ice.loopback': true,
  // No first-run pages, updates or reports that would talk to the network.
  'browser.shell.checkDefaultBrowser': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'app.update.enabled': false,
};

export function launchFirefox(): Promise<Browser> {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: true,
    protocol: 'webDriverBiDi',
    extraPrefsFirefox: prefs,
  });
}

/** Starts the host and Firefox before a test file's tests and stops both after them. */
export function hostAndFirefox(): { readonly host: Host; readonly firefox: Browser } {
  const session = {} as { host: Host; firefox: Browser };
  before(async () => {
    session.host = await startHost();
    session.firefox = await launchFirefox();
  });
  after(async () => {
    await session.firefox?.close();
    await session.host?.stop();
  });
  return session;
}

export interface FirefoxPage {
  page: Page;
  /** Uncaught exceptions and console errors seen so far. */
  errors: string[];
  close(): Promise<void>;
}

/** The game at `path` in a fresh context, once its shell runs and the loading screen has left. */
export async function openFirefoxGame(
  firefox: Browser,
  path = '/',
  viewport = { width: 1280, height: 720 },
): Promise<FirefoxPage> {
  const context = await firefox.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}${path}`);
  await page.waitForFunction(() => 'belvane' in window, { timeout: 30_000 });
  await page.waitForSelector('#loading.done', { timeout: 30_000 });
  return { page, errors, close: () => context.close() };
}

/** Waits for `count` animation frames of the page. */
export async function frames(page: Page, count: number): Promise<void> {
  await page.evaluate(framesInPage, count);
}

/** Polls `check` in the test every 50 ms until it holds; fails with `what` after `timeoutMs`. */
export async function until(check: () => Promise<boolean>, what: string, timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

/** Page position of an arena point in the designer: where it last drew the arena (beside its
 * panels), or letterboxed on the whole canvas. */
export async function designerPoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(
    (ax, ay) => {
      const canvas = document.getElementById('game') as HTMLCanvasElement;
      const rect = canvas.getBoundingClientRect();
      type Box = { x: number; y: number; w: number; h: number };
      const designer = window.belvane!.test.shell().designer as { arenaRect?: () => Box };
      const scale = Math.min(rect.width / 960, rect.height / 540);
      const [w, h] = [960 * scale, 540 * scale];
      const letterboxed = { x: (rect.width - w) / 2, y: (rect.height - h) / 2, w, h };
      const band = designer.arenaRect?.() ?? letterboxed;
      return { x: rect.left + band.x + (ax * band.w) / 960, y: rect.top + band.y + (ay * band.h) / 540 };
    },
    x,
    y,
  );
}
