// Browser-test harness: the real host binary on its fixed port and Debian's Chromium driven by
// playwright-core. One host per test file; every test gets a fresh browser context.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { after, before } from 'node:test';

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export const origin = 'http://127.0.0.1:7847';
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
  const deadline = Date.now() + patienceMs;
  for (;;) {
    const child = spawn(hostBinary, [], {
      env: { PATH: emptyPath, TZ: process.env['TZ'] ?? 'UTC' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let log = '';
    const exited = new Promise<number | null>((done) => child.once('exit', (code) => done(code)));
    const started = new Promise<boolean>((done) => {
      child.stderr?.on('data', (chunk: Buffer) => {
        log += chunk.toString();
        if (log.includes('Belvane http://')) done(true);
      });
      void exited.then(() => done(false));
    });
    if (await started) {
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

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env['CHROMIUM'] ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
  });
}

export interface OpenPage {
  context: BrowserContext;
  page: Page;
  /** Console errors and uncaught exceptions seen so far. */
  errors: string[];
}

export async function openGame(
  browser: Browser,
  viewport = { width: 1280, height: 720 },
): Promise<OpenPage> {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}/`);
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
