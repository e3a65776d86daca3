// Bringing others in, against the real host: the menu's download row saves the Windows program
// the host carries, and hides where the host answers "/Belvane.exe" with the page (as the
// Windows host does); the menu names the host's network address; the lobby's invitation card
// shows a QR code that a scanner reads as the join link, and opening that link joins the room.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { test } from 'node:test';

import jsQR from 'jsqr';
import type { Browser, Locator, Page, Response } from 'playwright-core';

import { inviteAddress } from '../../client/ui/invite';
import { hostAndBrowser, origin } from '../harness';
import { host, hud, openGamePage, until, type GamePage } from '../net/online-page';
import { animationsDone, openUi, type UiPage } from './ui-page';

const session = hostAndBrowser();
const windowsProgram = resolve('build/release/windows/host/Belvane.exe');

const isProgramCheck = (reply: Response): boolean =>
  reply.url().endsWith('/Belvane.exe') && reply.request().method() === 'HEAD';
const isLanList = (reply: Response): boolean => reply.url().endsWith('/api/lan');

/** A screens page whose answer to `question` has arrived and been drawn. */
async function openAnswered(
  question: (reply: Response) => boolean,
  stand?: { url: string; type: string; body: string },
): Promise<UiPage> {
  let answered: Promise<unknown> = Promise.resolve();
  const ui = await openUi(session.browser, {
    prepare: async (page) => {
      answered = page.waitForResponse(question);
      if (stand) await page.route(stand.url, (route) => route.fulfill({ contentType: stand.type, body: stand.body }));
    },
  });
  await answered;
  await ui.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return ui;
}

/** The text of the QR code in `element`, read from a screenshot of it as a camera would. */
async function scanQr(page: Page, element: Locator): Promise<string | null> {
  const png = (await element.screenshot()).toString('base64');
  const image = await page.evaluate(async (data) => {
    const picture = new Image();
    picture.src = `data:image/png;base64,${data}`;
    await picture.decode();
    const canvas = document.createElement('canvas');
    canvas.width = picture.width;
    canvas.height = picture.height;
    const context = canvas.getContext('2d') as CanvasRenderingContext2D;
    context.drawImage(picture, 0, 0);
    const { data: rgba } = context.getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, rgba: Array.from(rgba) };
  }, png);
  return jsQR(Uint8ClampedArray.from(image.rgba), image.width, image.height)?.data ?? null;
}

/** The address the host's own list puts first for others, or the page's origin without one. */
async function expectedInviteOrigin(): Promise<string> {
  const { urls } = (await (await fetch(`${origin}/api/lan`)).json()) as { urls: string[] };
  return inviteAddress(urls) ?? origin;
}

/** A game page at any URL (a scanned link names the host by its network address). */
async function openGameAt(browser: Browser, url: string): Promise<GamePage> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 600 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => 'belvane' in window, undefined, { timeout: 30_000 });
  return { page, problems };
}

test('the download row saves Belvane.exe, the Windows program the host carries', async () => {
  const ui = await openAnswered(isProgramCheck);
  const [download] = await Promise.all([ui.page.waitForEvent('download'), ui.page.locator('.download').click()]);
  assert.equal(download.suggestedFilename(), 'Belvane.exe');
  // The browser may run in another process than the test: save a copy here to read it.
  const copy = resolve('build/e2e-download-Belvane.exe');
  await download.saveAs(copy);
  const saved = readFileSync(copy);
  assert.equal(saved.subarray(0, 2).toString('latin1'), 'MZ');
  assert.ok(saved.equals(readFileSync(windowsProgram)), 'the file is the Windows build');
  assert.deepEqual(ui.errors, []);
  await ui.close();
});

test('the download row goes where "/Belvane.exe" answers with the page, as on the Windows host', async () => {
  const ui = await openAnswered(isProgramCheck, {
    url: '**/Belvane.exe',
    type: 'text/html; charset=utf-8',
    body: '<!doctype html><title>Belvane</title>',
  });
  assert.equal(await ui.page.locator('.download').count(), 0);
  assert.equal(await ui.page.locator('.difficulty-label').textContent(), 'AI difficulty', 'the rest stays');
  await ui.close();
});

test('the menu names the best network address of the host', async () => {
  const listed = await openAnswered(isLanList, {
    url: '**/api/lan',
    type: 'application/json',
    body: '{"urls":["http://169.254.9.9:7847","http://172.17.0.1:7847","http://192.168.1.20:7847"]}\n',
  });
  const line = listed.page.locator('.lan-line');
  assert.equal(await line.locator('span').first().textContent(), 'Play on your network');
  assert.equal(await line.locator('.lan-address').textContent(), 'http://192.168.1.20:7847');
  await listed.close();

  const none = await openAnswered(isLanList, { url: '**/api/lan', type: 'application/json', body: '{"urls":[]}\n' });
  assert.equal(await none.page.locator('.lan-line').count(), 0);
  await none.close();

  // The real list makes the same choice, once its answer has been read and drawn: the reply's
  // headers arrive before its body is parsed, so under load the line may still be on its way.
  const real = await openAnswered(isLanList);
  const address = await expectedInviteOrigin();
  const shown = address === origin ? [] : [address];
  if (address !== origin) await real.page.locator('.lan-address', { hasText: address }).waitFor({ timeout: 10_000 });
  assert.deepEqual(await real.page.locator('.lan-address').allTextContents(), shown);
  await real.close();
});

test('the invitation card shows the code and a QR code that reads as the join link', async () => {
  const ui = await openAnswered(isLanList);
  await ui.fake();
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '30417', lobbySeats: [{ slot: 0, filled: true, you: true }] });
  const card = ui.page.locator('[role="dialog"][aria-label="Lobby"] .invite');
  const link = `${await expectedInviteOrigin()}/?join=30417`;
  assert.equal(await card.locator('.lobby-code').textContent(), '30417');
  assert.equal(await card.locator('.lobby-link').textContent(), link);
  assert.equal(await scanQr(ui.page, card.locator('.invite-qr')), link);
  // A guest's lobby has no invitation, only the code.
  await ui.feed({ screen: 'lobby', netRole: 'guest', netStatus: 'connected', netCode: '30417', lobbySeats: [{ slot: 1, filled: true, you: true }] });
  assert.equal(await ui.page.locator('.invite').count(), 0);
  assert.equal(await ui.page.locator('.lobby-code').textContent(), '30417');
  assert.deepEqual(ui.errors, []);
  await ui.close();
});

test('on a phone (390 × 844) the invitation fits its card and its QR code still reads', async () => {
  const ui = await openUi(session.browser, { viewport: { width: 390, height: 844 }, touch: true });
  await ui.fake();
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '30417', lobbySeats: [{ slot: 0, filled: true, you: true }] });
  const card = ui.page.locator('[role="dialog"][aria-label="Lobby"] .invite');
  await card.waitFor();
  await animationsDone(ui.page); // the dialog's entrance
  const box = await card.boundingBox();
  assert.ok(box);
  for (const part of ['.lobby-code', '.lobby-code-row .icon-button', '.invite-qr', '.kicker', '.lobby-link', '.lobby-link-row .icon-button']) {
    const inner = await card.locator(part).boundingBox();
    assert.ok(inner, part);
    assert.ok(inner.x >= box.x && inner.x + inner.width <= box.x + box.width, `${part} inside the card across`);
    assert.ok(inner.y >= box.y && inner.y + inner.height <= box.y + box.height, `${part} inside the card down`);
  }
  assert.ok(box.y + box.height <= 844, 'the card is on the screen');
  assert.match((await scanQr(ui.page, card.locator('.invite-qr'))) ?? '', /\/\?join=30417$/);
  await ui.close();
});

test('opening the scanned link joins the room', async () => {
  const hostPage = await openGamePage(session.browser, '/?ice=none');
  const code = await host(hostPage);
  const expected = `${await expectedInviteOrigin()}/?join=${code}`;
  const card = hostPage.page.locator('[role="dialog"][aria-label="Lobby"] .invite');
  await card.locator('.lobby-link', { hasText: expected }).waitFor(); // once the host's list is in
  const link = await scanQr(hostPage.page, card.locator('.invite-qr'));
  assert.equal(link, expected);

  const guest = await openGameAt(session.browser, link ?? '');
  await until([hostPage], async (p) => (await hud(p)).lobbySeats.filter((seat) => seat.filled).length === 2, 30_000, 'the guest in the room');
  assert.equal((await hud(guest)).netCode, code);
  for (const page of [hostPage, guest]) {
    assert.deepEqual(page.problems, []);
    await page.page.context().close();
  }
});
