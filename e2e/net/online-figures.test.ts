// Online figures on loopback in headless Chromium against the real host: the time from a click
// on "Join match" until the guest's lobby reads "connected" (median of 10 rooms). Reported, never
// asserted against a time. Written to build/figures/online.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import { host, openGamePage } from './online-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/online.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

const median = (values: number[]): number => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length / 2;
  const at = (i: number): number => sorted[i] as number;
  return sorted.length % 2 ? at(Math.floor(mid)) : (at(mid - 1) + at(mid)) / 2;
};

test('time from "Join match" to a connected lobby, median of 10', async () => {
  const hostPage = await openGamePage(session.browser);
  const guest = await openGamePage(session.browser);
  const times: number[] = [];
  for (let i = 0; i < 10; i++) {
    const code = await host(hostPage);
    await guest.page.locator('[data-id="join"]').click();
    await guest.page.locator('[aria-label="Join code"]').fill(code);
    const ms = await guest.page.evaluate(
      () =>
        new Promise<number>((done, fail) => {
          const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Join match');
          if (!button) return fail(new Error('no "Join match"'));
          const belvane = (window as unknown as { belvane: { test: { hud(): { netStatus: string } } } }).belvane;
          const started = performance.now();
          button.click();
          const check = (): void => {
            if (belvane.test.hud().netStatus === 'connected') done(performance.now() - started);
            else if (performance.now() - started > 20_000) fail(new Error('not connected'));
            else setTimeout(check, 2);
          };
          check();
        }),
    );
    times.push(ms);
    // Back to the menu for the next room.
    await guest.page.getByRole('button', { name: 'Cancel' }).click();
    await guest.page.waitForFunction(
      () => (window as unknown as { belvane: { dump(): { screen: string } } }).belvane.dump().screen === 'menu',
    );
  }
  figures['joinToConnectedMs'] = { median: Math.round(median(times)), all: times.map(Math.round) };
  assert.equal(times.length, 10);
  await hostPage.page.context().close();
  await guest.page.context().close();
});
