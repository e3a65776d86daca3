// Bytes over the wire for a first visit: the real host on a free port and headless Chromium with
// an empty cache load the page until the game is ready and the network is quiet; every response's
// encodedDataLength (headers and body as received, after any compression) is summed.
//   node tools/web/first-visit.mjs [HOST_BINARY]   prints one JSON object
import { resolve } from 'node:path';

import { chromium } from 'playwright-core';

import { startHost } from '../bench/host.mjs';

const binary = resolve(process.argv[2] ?? 'build/release/host/belvane');
const quietMs = 1500;

const host = await startHost(binary);
const browser = await chromium.launch({
  executablePath: process.env['CHROMIUM'] ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
  const responses = new Map();
  let lastActivity = Date.now();
  cdp.on('Network.responseReceived', ({ requestId, response }) => {
    lastActivity = Date.now();
    const headers = Object.fromEntries(Object.entries(response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    responses.set(requestId, {
      path: new URL(response.url).pathname,
      status: response.status,
      type: headers['content-type'] ?? '',
      encoding: headers['content-encoding'] ?? 'identity',
      fromCache: response.fromDiskCache || response.fromMemoryCache,
    });
  });
  cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
    lastActivity = Date.now();
    const seen = responses.get(requestId);
    if (seen) seen.wireBytes = encodedDataLength;
  });
  await page.goto(`${host.origin}/`);
  await page.waitForFunction(
    () => {
      const test = window.belvane?.test;
      return !!test && test.sprites().every(Boolean);
    },
    undefined,
    { timeout: 60_000 },
  );
  while (Date.now() - lastActivity < quietMs) await new Promise((done) => setTimeout(done, 100));
  const list = [...responses.values()].filter((r) => r.wireBytes !== undefined);
  const byKind = {};
  for (const r of list) {
    const kind = r.path.split('.').pop() ?? '';
    byKind[kind] = (byKind[kind] ?? 0) + r.wireBytes;
  }
  const total = list.reduce((sum, r) => sum + r.wireBytes, 0);
  console.log(JSON.stringify({ responses: list.length, wireBytes: total, byKind, list }, null, 1));
} finally {
  await browser.close();
  await host.stop();
}
