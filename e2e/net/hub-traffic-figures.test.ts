// The hub traffic of real pages: four game pages in a running match on the real host, each
// page's requests to "/api/rtc" counted for a few seconds of play, with direct channels and over
// the relay alone. The figure shows how far under the hub's rates (per peer and per address) real
// play stays. Reported, never asserted. Written to build/figures/hub-traffic.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { after, test } from 'node:test';

import { hostAndBrowser } from '../harness';
import { host, joinByTyping, onScreen, openGamePage, until, type GamePage } from './online-page';

const session = hostAndBrowser();
const figures: Record<string, unknown> = {};
const seconds = Number(process.env['BELVANE_FIGURE_SECONDS'] ?? 5);

after(() => {
  mkdirSync('build/figures', { recursive: true });
  writeFileSync('build/figures/hub-traffic.json', `${JSON.stringify(figures, null, 2)}\n`);
  console.log(JSON.stringify(figures));
});

for (const noRtc of [false, true]) {
  test(`four pages in a match${noRtc ? ' over the relay alone' : ''}: hub requests per second`, async () => {
    const pages: GamePage[] = [await openGamePage(session.browser, '/?ice=none', noRtc)];
    const code = await host(pages[0] as GamePage);
    for (let i = 0; i < 3; i++) {
      const page = await openGamePage(session.browser, '/?ice=none', noRtc);
      await joinByTyping(page, code);
      pages.push(page);
    }
    await until(pages, onScreen('playing'), 40_000, 'the match of four');
    // Settled: direct links up (or given up on), the match running.
    await new Promise((done) => setTimeout(done, 3000));
    const counts = pages.map(() => ({ polls: 0, posts: 0 }));
    pages.forEach((g, i) =>
      g.page.on('request', (request) => {
        if (!request.url().includes('/api/rtc')) return;
        const count = counts[i] as { polls: number; posts: number };
        if (request.method() === 'GET') count.polls += 1;
        else count.posts += 1;
      }),
    );
    await new Promise((done) => setTimeout(done, seconds * 1000));
    const perPage = counts.map(({ polls, posts }) => ({
      pollsPerSecond: +(polls / seconds).toFixed(1),
      postsPerSecond: +(posts / seconds).toFixed(1),
    }));
    const total = counts.reduce((sum, c) => sum + c.polls + c.posts, 0) / seconds;
    figures[noRtc ? 'relayOnly' : 'direct'] = {
      seconds,
      perPage,
      requestsPerSecondAllPages: +total.toFixed(1),
      busiestPagePerSecond: Math.max(...perPage.map((p) => p.pollsPerSecond + p.postsPerSecond)),
    };
    assert.ok(total > 0);
    for (const g of pages) await g.page.context().close();
  });
}
