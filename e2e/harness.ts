// Browser-test harness: the real host binary on its fixed port and Debian's Chromium driven by
// playwright-core. One host per test file; every test gets a fresh browser context.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

export const origin = 'http://127.0.0.1:7847';
const hostBinary = process.env['BELVANE_HOST'] ?? resolve('build/release/host/belvane');

export interface Host {
  process: ChildProcess;
  log(): string;
  stop(): Promise<void>;
}

/** Starts the host binary with no browser opener on its PATH and waits until it serves. */
export async function startHost(): Promise<Host> {
  const emptyPath = mkdtempSync(join(tmpdir(), 'belvane-nopath-'));
  const child = spawn(hostBinary, [], {
    env: { PATH: emptyPath, TZ: process.env['TZ'] ?? 'UTC' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  child.stderr?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const deadline = Date.now() + 15_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`host exited early: ${log}`);
    try {
      const reply = await fetch(`${origin}/api/lan`);
      if (reply.ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`host did not start: ${log}`);
    await new Promise((done) => setTimeout(done, 50));
  }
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
