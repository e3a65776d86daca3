// Arenas that travel, in the real page against the real host: a share link made by the panel
// opens another browser's designer on the same arena (also when pasted into an open page), while
// hostile links change nothing and say so; Export then Import gives back the same arena text; on
// a LAN address, where the browser keeps the clipboard from the page, Copy says so and the share
// link can still be taken by hand.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import type { Page } from 'playwright-core';

import { hostAndBrowser, origin } from '../harness';
import {
  busyArenaText,
  designerState,
  openDesigner,
  recordNotices,
  waitForArenaInStage,
  waitForGame,
  waitForNotice,
} from './designer-page';

const session = hostAndBrowser();

const BrokenLink = 'This share link holds no readable arena. Nothing changed.';

const arenaText = (page: Page): Promise<string> =>
  page.evaluate(() => window.belvane!.test.shell().designer.toClipboard());
const inspectButton = (page: Page, text: string) => page.locator('.inspect button', { hasText: text });

async function newPage(viewport = { width: 1280, height: 720 }): Promise<Page> {
  const context = await session.browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  await recordNotices(page);
  return page;
}

/** A page opened at `url` that should land in the designer. */
async function openedAt(url: string): Promise<Page> {
  const page = await newPage();
  await page.goto(url);
  await waitForGame(page);
  await page.waitForSelector('.designer');
  await waitForArenaInStage(page);
  return page;
}

describe('share links', () => {
  test('a link opens the same arena in another browser, and in an open page when pasted', async () => {
    const page = await newPage();
    await page.goto(`${origin}/`);
    await waitForGame(page);
    await openDesigner(page);
    const pasted = await page.evaluate((text) => window.belvane!.test.shell().designer.fromClipboard(text), busyArenaText());
    assert.equal(pasted, true);
    await inspectButton(page, 'Share').click();
    const link = await page.locator('.designer-share .share-link').inputValue();
    // The network's address, as the lobby's invitations use; the arena rides in the fragment.
    assert.match(link, /^http:\/\/[\d.]+:\d+\/#arena=z[\w-]+$/);
    assert.ok(link.length < busyArenaText().length / 2, `${link.length} characters`);
    const qr = page.locator('.designer-share svg.qr');
    assert.equal(await qr.count(), link.length <= 1200 ? 1 : 0);
    await page.keyboard.press('Escape');
    await page.locator('.designer-share').waitFor({ state: 'detached' });
    assert.equal(await page.locator('.designer').count(), 1, 'Escape closed the box, not the designer');
    const sent = await arenaText(page);

    const friend = await openedAt(link);
    assert.equal(await arenaText(friend), sent);
    const state = await designerState(friend);
    assert.equal(state.name, 'Busy Bastion');
    assert.equal(state.id, null, 'a new, unsaved map');
    assert.equal(new URL(friend.url()).hash, '', 'the link leaves the address: a reload does not open it again');
    // One Undo brings back what the friend had open.
    await friend.locator('[aria-label="Undo"]').click();
    assert.equal((await designerState(friend)).stats.plats, 3);

    // Pasted into the address bar of an open page, only the fragment changes.
    const other = await newPage();
    await other.goto(`${origin}/`);
    await waitForGame(other);
    await other.evaluate((hash) => void (window.location.hash = hash), new URL(link).hash);
    await other.waitForSelector('.designer');
    await other.waitForFunction(() => window.belvane!.test.shell().designer.state().name === 'Busy Bastion');
    assert.equal(await arenaText(other), sent);
    for (const p of [page, friend, other]) await p.context().close();
  });

  test('broken, hostile and oversized links change nothing and say so', async () => {
    const blank = await newPage();
    await blank.goto(`${origin}/`);
    await waitForGame(blank);
    await openDesigner(blank);
    const blankText = await arenaText(blank);
    await blank.context().close();

    const pack = (letter: string, bytes: Uint8Array): string => `${letter}${Buffer.from(bytes).toString('base64url')}`;
    const utf8 = (text: string) => new TextEncoder().encode(text);
    const cases: Array<[string, string]> = [
      ['not base64', 'z$$$$'],
      ['an unknown packing', pack('q', utf8('{"name":"x"}'))],
      ['not deflate data', pack('z', utf8('hello'))],
      ['a small link that inflates to a megabyte', pack('z', deflateRawSync(Buffer.alloc(1 << 20, 0x20)))],
      ['text over the size limit', pack('j', utf8(`{"name":"${'x'.repeat(70_000)}"}`))],
      ['JSON that is no arena', pack('z', deflateRawSync(utf8('{"platforms": 7}')))],
      ['script in place of an arena', pack('j', utf8('<script>window.hacked = 1</script>'))],
    ];
    for (const [name, packed] of cases) {
      const page = await openedAt(`${origin}/#arena=${packed}`);
      await waitForNotice(page, BrokenLink);
      assert.equal(await arenaText(page), blankText, `${name}: the arena is the one that was open`);
      const state = await designerState(page);
      assert.equal(state.dirty, false, name);
      assert.equal(await page.evaluate(() => (window as unknown as { hacked?: number }).hacked), undefined, name);
      await page.context().close();
    }
  });
});

describe('export and import', () => {
  test('Export downloads "<name>.json"; importing it gives back the same arena text', async () => {
    const page = await newPage();
    await page.goto(`${origin}/`);
    await waitForGame(page);
    await openDesigner(page);
    await page.evaluate((text) => window.belvane!.test.shell().designer.fromClipboard(text), busyArenaText());
    await page.locator('[aria-label="Arena name"]').fill('Bastion / Höhe 2');
    const exported = await arenaText(page);
    const [download] = await Promise.all([page.waitForEvent('download'), inspectButton(page, 'Export').click()]);
    assert.equal(download.suggestedFilename(), 'Bastion - Höhe 2.json');
    const folder = mkdtempSync(join(tmpdir(), 'belvane-export-'));
    const file = join(folder, download.suggestedFilename());
    await download.saveAs(file);
    assert.equal(readFileSync(file, 'utf8'), exported);

    await page.locator('.arenas button', { hasText: 'New' }).click();
    assert.notEqual(await arenaText(page), exported);
    await page.locator('.designer-file').setInputFiles(file);
    await page.waitForFunction(() => window.belvane!.test.shell().designer.state().name === 'Bastion / Höhe 2');
    assert.equal(await arenaText(page), exported);
    assert.equal(await page.locator('[aria-label="Arena name"]').inputValue(), 'Bastion / Höhe 2');

    // A file that is no arena changes nothing and says so.
    await page.locator('.designer-file').setInputFiles({ name: 'notes.json', mimeType: 'application/json', buffer: Buffer.from('{"platforms": "many"}') });
    await waitForNotice(page, 'That file holds no readable arena. Nothing changed.');
    assert.equal(await arenaText(page), exported);
    await page.context().close();
    rmSync(folder, { recursive: true, force: true });
  });
});

describe('on a LAN address', () => {
  test('a refused Copy says so and points to Share and Export; the share link can be taken by hand', async (t) => {
    const lan = (await (await fetch(`${origin}/api/lan`)).json()) as { urls: string[] };
    const address = lan.urls[0];
    if (!address) {
      t.skip('this machine has no LAN address');
      return;
    }
    const page = await newPage();
    await page.goto(`${address}/`);
    await waitForGame(page);
    await openDesigner(page);
    assert.equal(await page.evaluate(() => window.isSecureContext), false);
    await inspectButton(page, 'Copy').click();
    await waitForNotice(page, 'The browser refused the clipboard. Share or Export carry the arena instead.');
    await inspectButton(page, 'Share').click();
    await page.locator('.designer-share button', { hasText: 'Copy link' }).click();
    await waitForNotice(page, 'The browser refused the clipboard. Select the link and copy it, or scan the code.');
    const field = page.locator('.designer-share .share-link');
    await field.focus();
    const selected = await field.evaluate((el: HTMLInputElement) => el.value.slice(el.selectionStart ?? 0, el.selectionEnd ?? 0));
    assert.equal(selected, await field.inputValue(), 'the whole link is selected, ready to copy');
    assert.ok(selected.startsWith(`${address}/#arena=`));
    await page.context().close();
  });
});
