// Texts and numbers the screens derive from the HUD: counts, clock, lobby lines, results.
import type { HudState } from '../shell-api';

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

export function lobbyTitle(hud: Pick<HudState, 'netStatus' | 'lobbySeats'>): string {
  if (hud.netStatus === 'failed') return 'Could not connect';
  if (hud.netStatus === 'connecting') return 'Finding the room';
  if (hud.lobbySeats.length >= 4 && hud.lobbySeats.every((seat) => seat.filled)) return 'Party full';
  return 'Waiting for players';
}

export function lobbyMessage(hud: Pick<HudState, 'netError' | 'netRole'>): string {
  if (hud.netError) return hud.netError;
  return hud.netRole === 'host'
    ? 'Share the code. Shots travel peer-to-peer — the server only introduces you.'
    : 'Hang on — you connect directly. Aura colors are blue, green, red, yellow.';
}

/** Round trip as shown in the lobby, or null while unknown. */
export function rttText(rtt: number | null): string | null {
  return rtt === null || !Number.isFinite(rtt) ? null : `${Math.round(rtt)} ms`;
}

/** Whether the match ended by a fatal fall in the climb (three result actions). */
export function isFatalFall(hud: Pick<HudState, 'mode' | 'resultKey'>): boolean {
  return hud.mode === 'ascent' && hud.resultKey === 'fell';
}

export function resultBody(hud: Pick<HudState, 'score' | 'best' | 'floor' | 'mode' | 'resultKey'>): string {
  const floor = isFatalFall(hud) ? ` · Floor ${hud.floor}` : '';
  return `Score ${hud.score} · Best ${hud.best}${floor}`;
}
