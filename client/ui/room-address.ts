// The page's address follows the online room it is a guest of: while it is in one, the address
// carries "?join=CODE", so that a reload (or a tab brought back by the browser) comes straight
// back into the room, where the secret the page kept for its seat takes that seat back. Once the
// page has left the room, or the room is over for it (the host left, the hub refused it), the
// address drops the code again: a reload then opens the menu, as a reload after leaving should.
import type { HudState } from '../shell-api';

type RoomHud = Pick<HudState, 'netRole' | 'netCode' | 'netStatus' | 'netHostLeft'>;

/** The room a reload of this page should come back into, or '' for none. */
export function roomToKeep(hud: RoomHud): string {
  const inRoom = hud.netRole === 'guest' && hud.netStatus !== 'failed' && !hud.netHostLeft;
  return inRoom && /^\d{5}$/.test(hud.netCode) ? hud.netCode : '';
}

/** The query string `search` with its join code set to `code` ('' drops it); other keys stay. */
export function withJoinCode(search: string, code: string): string {
  const params = new URLSearchParams(search);
  if (code) params.set('join', code);
  else params.delete('join');
  const rest = params.toString();
  return rest ? `?${rest}` : '';
}

/** Keeps the address's join code in step with the room of `hud`, without a history entry. */
export function keepRoomInAddress(hud: RoomHud): void {
  const search = withJoinCode(window.location.search, roomToKeep(hud));
  if (search === window.location.search) return;
  history.replaceState(history.state, '', window.location.pathname + search + window.location.hash);
}
