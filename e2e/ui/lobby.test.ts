// The online lobby, fed with session states.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import type { HudState } from '../../client/shell-api';
import { hostAndBrowser } from '../harness';
import { openUi, PadA, PadB, tapPad } from './ui-page';

const session = hostAndBrowser();

const seats = (filled: number, you = 0): HudState['lobbySeats'] =>
  [0, 1, 2, 3].map((slot) => ({ slot, filled: slot < filled, you: slot === you }));

test('lobby titles, heading and buttons follow the session status', async () => {
  const ui = await openUi(session.browser);
  await ui.fake();
  const lobby = ui.page.locator('[role="dialog"][aria-label="Lobby"]');
  const cases: Array<[Partial<HudState>, string, string, string[]]> = [
    [{ netRole: 'host', netStatus: 'waiting', netCode: '30417', lobbySeats: seats(1) }, 'Hosting', 'Waiting for players', ['Cancel']],
    [{ netRole: 'host', netStatus: 'connected', netCode: '30417', lobbySeats: seats(2), canStart: true }, 'Hosting', 'Waiting for players', ['Start match', 'Cancel']],
    [{ netRole: 'host', netStatus: 'connected', netCode: '30417', lobbySeats: seats(4), canStart: true }, 'Hosting', 'Party full', ['Start match', 'Cancel']],
    [{ netRole: 'guest', netStatus: 'connecting', netCode: '', lobbySeats: seats(0, 1) }, 'Joining', 'Finding the room', ['Cancel']],
    [{ netRole: 'guest', netStatus: 'failed', netCode: '30417', lobbySeats: seats(4, 1), netError: 'Friend disconnected' }, 'Joining', 'Could not connect', ['Try again', 'Cancel']],
  ];
  for (const [patch, role, title, buttons] of cases) {
    await ui.feed({ screen: 'lobby', ...patch });
    assert.equal(await lobby.locator('.lobby-role').textContent(), role);
    assert.equal(await lobby.locator('.dialog-title').textContent(), title);
    assert.deepEqual(await lobby.locator('.dialog-actions button').allTextContents(), buttons, title);
    const connecting = patch.netStatus === 'connecting';
    assert.equal(await lobby.locator('.shine').count(), connecting ? 1 : 0);
    assert.equal(await lobby.locator('.lobby-code-placeholder').count(), connecting ? 1 : 0);
    assert.equal(await lobby.locator('.spin').count(), connecting ? 1 : 0);
    assert.equal(await lobby.locator('.lobby-role .coral').count(), patch.netStatus === 'failed' ? 1 : 0);
  }
  await ui.close();
});

test('seats, messages and the connection line', async () => {
  const ui = await openUi(session.browser);
  await ui.fake();
  const lobby = ui.page.locator('[role="dialog"][aria-label="Lobby"]');
  await ui.feed({ screen: 'lobby', netRole: 'guest', netStatus: 'connected', netCode: '11111', lobbySeats: seats(2, 1), netRtt: 41.6, netDirect: true });
  assert.deepEqual(await lobby.locator('.seat-name').allTextContents(), ['Blue', 'Green', 'Red', 'Yellow']);
  assert.deepEqual(await lobby.locator('.seat-state').allTextContents(), ['In', 'You', 'Open', 'Open']);
  assert.equal(await lobby.locator('.seat.pulse').count(), 2);
  assert.equal(await lobby.locator('.lobby-message').textContent(), 'Hang on — you connect directly. Aura colors are blue, green, red, yellow.');
  assert.equal(await lobby.locator('.lobby-line').textContent(), 'Direct peer-to-peer · 42 ms');
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '11111', lobbySeats: seats(1), netRtt: 7 });
  assert.equal(await lobby.locator('.lobby-message').textContent(), 'Share the code. Shots travel peer-to-peer — the server only introduces you.');
  assert.equal(await lobby.locator('.lobby-line').textContent(), '7 ms');
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '11111', lobbySeats: seats(1) });
  assert.equal(await lobby.locator('.lobby-line').count(), 0);
  // A full party pulses nowhere; a failed one neither.
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'connected', netCode: '11111', lobbySeats: seats(4) });
  assert.equal(await lobby.locator('.seat.pulse').count(), 0);
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'failed', netCode: '11111', lobbySeats: seats(1) });
  assert.equal(await lobby.locator('.seat.pulse').count(), 0);
  await ui.close();
});

test('copying the code shows a check mark for 1.6 s', async () => {
  const ui = await openUi(session.browser);
  await ui.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await ui.fake();
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'waiting', netCode: '90210', lobbySeats: seats(1) });
  const lobby = ui.page.locator('[role="dialog"][aria-label="Lobby"]');
  assert.equal(await lobby.locator('.lobby-code').textContent(), '90210');
  await lobby.getByRole('button', { name: 'Copy join code' }).click();
  assert.equal(await ui.page.evaluate(() => navigator.clipboard.readText()), '90210');
  await lobby.locator('.icon path[d="M20 6 9 17l-5-5"]').waitFor();
  await lobby.locator('.icon path[d="M20 6 9 17l-5-5"]').waitFor({ state: 'detached', timeout: 4000 });
  await ui.close();
});

test('confirm starts for the host; Escape, pad B, Cancel and the backdrop leave; Try again retries', async () => {
  const ui = await openUi(session.browser);
  await ui.fake({ info: { playMapId: 'floor-2', lastKillGoal: 15 } });
  await ui.plugPad(true);
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'connected', netCode: '12121', lobbySeats: seats(2), canStart: true });
  await ui.page.keyboard.press('Enter');
  await tapPad(ui, PadA);
  await ui.page.keyboard.press('ArrowDown');
  await ui.page.keyboard.press('Escape');
  await tapPad(ui, PadB);
  const lobby = ui.page.locator('[role="dialog"][aria-label="Lobby"]');
  await lobby.getByRole('button', { name: 'Cancel' }).click();
  await ui.page.mouse.click(5, 5);
  await ui.feed({ screen: 'lobby', netRole: 'host', netStatus: 'failed', netCode: '12121', lobbySeats: seats(1) });
  await lobby.getByRole('button', { name: 'Try again' }).click();
  await ui.feed({ screen: 'lobby', netRole: 'guest', netStatus: 'failed', netCode: '12121', lobbySeats: seats(1, 1) });
  await ui.page.keyboard.press('Enter'); // a guest cannot start
  await lobby.getByRole('button', { name: 'Try again' }).click();
  assert.deepEqual(
    (await ui.calls()).filter((call) => call[0] !== 'setPolledPads'),
    [['startOnline'], ['startOnline'], ['toMenu'], ['toMenu'], ['toMenu'], ['toMenu'], ['hostOnline', 'floor-2', 15], ['joinOnline', '12121']],
  );
  await ui.close();
});
