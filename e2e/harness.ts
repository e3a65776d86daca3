// Browser-test harness: the real host binary and Debian's Chromium driven by playwright-core. One
// host per test file, on a port the system picks (`--port 0`), so that test runs and a game that
// `./run` serves on 7847 share the machine; one browser for the whole run, which the test runner
// starts (`shareBrowser`) and every file connects to; every test gets a fresh browser context.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { after, before } from 'node:test';

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

/** The address of this file's host, set when it has started ("http://127.0.0.1:<port>"). */
export let origin = 'http://127.0.0.1:0';
const hostBinary = process.env['BELVANE_HOST'] ?? resolve('build/release/host/belvane');

export interface Host {
  process: ChildProcess;
  /** The port the host bound. */
  port: number;
  log(): string;
  stop(): Promise<void>;
}

/**
 * Starts the host binary on a port of the system's choosing, with no browser opener on its PATH
 * and `args` after its port, waits for its start-up line and takes the port from it (setting
 * `origin`). A host that does not start within `patienceMs` fails the file with its log.
 */
export async function startHost(patienceMs = 30_000, args: string[] = []): Promise<Host> {
  const emptyPath = mkdtempSync(join(tmpdir(), 'belvane-nopath-'));
  const child = spawn(hostBinary, ['--port', '0', ...args], {
    env: { PATH: emptyPath, TZ: process.env['TZ'] ?? 'UTC' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  const exited = new Promise<number | null>((done) => child.once('exit', (code) => done(code)));
  const port = await new Promise<number | null>((done) => {
    const timer = setTimeout(() => done(null), patienceMs);
    child.stderr?.on('data', (chunk: Buffer) => {
      log += chunk.toString();
      const started = / Belvane http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
      if (started) {
        clearTimeout(timer);
        done(Number(started[1]));
      }
    });
    void exited.then(() => {
      clearTimeout(timer);
      done(null);
    });
  });
  const stop = async (): Promise<void> => {
    child.kill('SIGTERM');
    await exited;
    rmSync(emptyPath, { recursive: true, force: true });
  };
  if (port === null) {
    await stop();
    throw new Error(`host did not start: ${log}`);
  }
  origin = `http://127.0.0.1:${port}`;
  return { process: child, port, log: () => log, stop };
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
 * the screens alone ("/?ui-test=screens") where a test needs the origin but not the game. The
 * viewport may carry a device pixel ratio (1 when left out). */
export async function openGame(
  browser: Browser,
  viewport: { width: number; height: number; deviceScaleFactor?: number } = { width: 1280, height: 720 },
  path = '/',
): Promise<OpenPage> {
  const { deviceScaleFactor = 1, ...size } = viewport;
  const context = await browser.newContext({ viewport: size, deviceScaleFactor });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}${path}`);
  return { context, page, errors };
}

/** The host's log once it holds a line matching `pattern` (the host logs some lines just after
 * its start-up line); the log as it stands when `ms` pass first. */
export async function logOnceItHas(host: Host, pattern: RegExp, ms = 5000): Promise<string> {
  const deadline = Date.now() + ms;
  while (!pattern.test(host.log()) && Date.now() < deadline) await new Promise((done) => setTimeout(done, 50));
  return host.log();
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
