// Browser-test harness: the real host binary on its fixed port and Debian's Chromium driven by
// playwright-core. One host per test file (other runs on the machine take turns on the port
// between files); one browser for the whole run, which the test runner starts (`shareBrowser`)
// and every file connects to; every test gets a fresh browser context.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { after, before } from 'node:test';

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export const origin = 'http://127.0.0.1:7847';
/** Starts the line the harness writes when it had to wait for the port: "<mark> <seconds>". */
export const portWaitMark = 'belvane: waited for the port';
const hostBinary = process.env['BELVANE_HOST'] ?? resolve('build/release/host/belvane');

export interface Host {
  process: ChildProcess;
  log(): string;
  stop(): Promise<void>;
}

/**
 * Starts the host binary with no browser opener on its PATH and waits for its start-up line.
 * While another copy holds the port (a parallel test run), it waits its turn and tries again.
 */
export async function startHost(patienceMs = 240_000): Promise<Host> {
  const emptyPath = mkdtempSync(join(tmpdir(), 'belvane-nopath-'));
  const started = Date.now();
  const deadline = started + patienceMs;
  for (;;) {
    const child = spawn(hostBinary, [], {
      env: { PATH: emptyPath, TZ: process.env['TZ'] ?? 'UTC' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let log = '';
    const exited = new Promise<number | null>((done) => child.once('exit', (code) => done(code)));
    const up = new Promise<boolean>((done) => {
      child.stderr?.on('data', (chunk: Buffer) => {
        log += chunk.toString();
        if (log.includes('Belvane http://')) done(true);
      });
      void exited.then(() => done(false));
    });
    if (await up) {
      // The runner reads this line to tell the file's own time from the time it waited.
      const waited = (Date.now() - started) / 1000;
      if (waited >= 1) process.stderr.write(`${portWaitMark} ${waited.toFixed(1)}\n`);
      return {
        process: child,
        log: () => log,
        stop: async () => {
          child.kill('SIGTERM');
          await exited;
          rmSync(emptyPath, { recursive: true, force: true });
        },
      };
    }
    if (Date.now() > deadline) throw new Error(`host did not start: ${log}`);
    await new Promise((done) => setTimeout(done, 1000));
  }
}

const chromiumFlags = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
  '--disable-features=WebRtcHideLocalIpsWithMdns',
];

const chromiumPath = process.env['CHROMIUM'] ?? '/usr/bin/chromium';
// The address of the run's shared browser, handed from the runner to the test files.
const sharedBrowserVariable = 'BELVANE_BROWSER_WS';

/** Starts the browser that the test files of one run share; call `close` when they are done. */
export async function shareBrowser(): Promise<{ close(): Promise<void> }> {
  const server = await chromium.launchServer({ executablePath: chromiumPath, headless: true, args: chromiumFlags });
  process.env[sharedBrowserVariable] = server.wsEndpoint();
  return {
    close: async () => {
      delete process.env[sharedBrowserVariable];
      await server.close();
    },
  };
}

/** The run's shared browser, or a browser of its own for a file started outside the runner.
 * Closing a shared one only disconnects, which closes the contexts this file made. */
export async function launchBrowser(): Promise<Browser> {
  const shared = process.env[sharedBrowserVariable];
  if (shared) return chromium.connect(shared);
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumFlags });
}

export interface OpenPage {
  context: BrowserContext;
  page: Page;
  /** Console errors and uncaught exceptions seen so far. */
  errors: string[];
}

/** The game's page in a fresh context; `path` may ask for another page of the host, such as
 * the screens alone ("/?ui-test=screens") where a test needs the origin but not the game. */
export async function openGame(
  browser: Browser,
  viewport = { width: 1280, height: 720 },
  path = '/',
): Promise<OpenPage> {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}${path}`);
  return { context, page, errors };
}

/** Starts the host and a browser before a test file's tests and stops both after them. */
export function hostAndBrowser(): { readonly host: Host; readonly browser: Browser } {
  const session = {} as { host: Host; browser: Browser };
  before(async () => {
    session.host = await startHost();
    session.browser = await launchBrowser();
  });
  after(async () => {
    await session.browser?.close();
    await session.host?.stop();
  });
  return session;
}
