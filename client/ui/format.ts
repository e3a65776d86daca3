// Texts and numbers the screens derive from the HUD: counts, clock, lobby lines, results.
import type { HudState, NetLink } from '../shell-api';

/** "1 pad", "0 pads", "3 pads". */
export function padLabel(count: number): string {
  return `${count} pad${count === 1 ? '' : 's'}`;
}

/** The line under the join code's boxes. */
export function joinCodeLine(code: string): string {
  const missing = 5 - code.length;
  if (missing <= 0) return 'Ready to join';
  return `${missing} digit${missing > 1 ? 's' : ''} left`;
}

/** Keeps only digits, at most five. */
export function filterJoinCode(text: string): string {
  return text.replace(/\D/g, '').slice(0, 5);
}

/** Seconds left on the crown's clock: 90 − clock rounded up, never below 0. */
export function clockSeconds(clock: number): number {
  return Math.max(0, Math.ceil(90 - clock));
}

export function clockLine(clock: number, sudden: boolean): string {
  return `${sudden ? 'Sudden ' : ''}${clockSeconds(clock)}s`;
}

/** Loading bar width in percent: done ÷ total, at least 8, or 12 while nothing is counted. */
export function loadingWidth(done: number, total: number): number {
  if (total <= 0) return 12;
  return Math.min(100, Math.max(8, (100 * done) / total));
}

export function loadingCount(done: number, total: number): string {
  return total <= 0 ? 'Starting' : `${done} / ${total}`;
}

export function lobbyTitle(hud: Pick<HudState, 'netStatus' | 'netWaiting' | 'lobbySeats'>): string {
  if (hud.netStatus === 'failed') return 'Could not connect';
  // The room is found; its match has to end first.
  if (hud.netWaiting) return 'Waiting for the next match';
  if (hud.netStatus === 'connecting') return 'Finding the room';
  if (hud.lobbySeats.length >= 4 && hud.lobbySeats.every((seat) => seat.filled)) return 'Party full';
  return 'Waiting for players';
}

/** The palette's colour names in slot order, as running text: "blue, green, red, yellow". */
function colourNames(palette: HudState['palette']): string {
  return palette.map((look) => look.name.toLowerCase()).join(', ');
}

export function lobbyMessage(hud: Pick<HudState, 'netError' | 'netRole' | 'netWaiting' | 'palette'>): string {
  if (hud.netError) return hud.netError;
  if (hud.netWaiting) return 'Match in progress — you play the next one';
  return hud.netRole === 'host'
    ? 'Share the code. Shots travel peer-to-peer — the server only introduces you.'
    : `Hang on — you connect directly. Aura colors are ${colourNames(hud.palette)}.`;
}

/** Round trip as shown in the lobby, or null while unknown. */
export function rttText(rtt: number | null): string | null {
  return rtt === null || !Number.isFinite(rtt) ? null : `${Math.round(rtt)} ms`;
}

/**
 * The connection line: how the link that carries the match goes (a guest's to its host) —
 * straight over a data channel, over one through a TURN server (named, so a player can check
 * their relay is the one in use), or through the host's own relay when no channel opened;
 * then the round trip when known. Null when there is nothing to say.
 */
export function lobbyPathLine(
  hud: Pick<HudState, 'netDirect' | 'netTurn' | 'netStatus' | 'netRtt'>,
): { path: string | null; rtt: string | null } | null {
  const rtt = rttText(hud.netRtt);
  const path = hud.netDirect
    ? hud.netTurn
      ? `Through TURN relay ${hud.netTurn}`
      : 'Direct peer-to-peer'
    : hud.netStatus === 'connected'
      ? "Through the host's relay"
      : null;
  return path || rtt ? { path, rtt } : null;
}

/** A guest still looking for its room (not one that found it and waits for the next match). */
export function findingRoom(hud: Pick<HudState, 'screen' | 'netRole' | 'netStatus' | 'netWaiting'>): boolean {
  return hud.screen === 'lobby' && hud.netRole === 'guest' && hud.netStatus === 'connecting' && !hud.netWaiting;
}

/** The match HUD's note on the network, if any: shown while a peer of an online match is quiet. */
export function matchNetNotice(hud: Pick<HudState, 'mode' | 'netReconnecting'>): string | null {
  return hud.mode === 'duel-online' && hud.netReconnecting ? 'Reconnecting…' : null;
}

/** How another page of the room is reached: its round trip (marked when a TURN server relays
 * it), or the host's relay. */
export interface LinkLine {
  text: string;
  quality: 'good' | 'fair' | 'poor' | 'relay' | 'unknown';
}

/** Round trips under 80 ms play well, under 150 ms fairly; the relay adds the hub's polling. */
export function linkLine(link: Pick<NetLink, 'rtt' | 'relay' | 'turn'>): LinkLine {
  if (link.relay) return { text: 'host relay', quality: 'relay' };
  const via = link.turn ? 'TURN · ' : '';
  const rtt = rttText(link.rtt);
  if (rtt === null || link.rtt === null) return { text: `${via}…`, quality: 'unknown' };
  return { text: via + rtt, quality: link.rtt < 80 ? 'good' : link.rtt < 150 ? 'fair' : 'poor' };
}

/** Whether the match ended by a fatal fall in the climb (three result actions). */
export function isFatalFall(hud: Pick<HudState, 'mode' | 'resultKey'>): boolean {
  return hud.mode === 'ascent' && hud.resultKey === 'fell';
}

export function resultBody(hud: Pick<HudState, 'score' | 'best' | 'floor' | 'mode' | 'resultKey'>): string {
  const floor = isFatalFall(hud) ? ` · Floor ${hud.floor}` : '';
  return `Score ${hud.score} · Best ${hud.best}${floor}`;
}
