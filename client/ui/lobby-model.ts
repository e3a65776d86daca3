// The lobby's own state beside the HUD: the check marks that copying the code or the join link
// shows for a moment (even when the browser refuses the write), the join link for this host's
// network, and the hint for a guest that has been finding its room for a while. The screens
// (screens.ts) own one, hand it every HUD record, and route the lobby's buttons to it.
import type { HudState } from '../shell-api';
import { findingRoom } from './format';
import { joinLinkFor } from './invite';

export const CodeCopiedFor = 1600; // ms the copy button shows its check mark
export const StillLookingAfter = 20000; // ms a guest finds no room before the lobby says so

export interface LobbyDeps {
  copyText(text: string): Promise<void>;
  later(ms: number, fn: () => void): void;
  /** The page's own origin, for join links when the host lists no LAN address. */
  origin(): string;
}

/** A mark that shows for `ms` after each `show`; a later show restarts the time. */
class TimedMark {
  on = false;
  private token = 0;

  constructor(
    private readonly ms: number,
    private readonly deps: LobbyDeps,
    private readonly changed: () => void,
  ) {}

  show(): void {
    const token = ++this.token;
    this.on = true;
    this.changed();
    this.deps.later(this.ms, () => {
      if (token !== this.token) return;
      this.on = false;
      this.changed();
    });
  }
}

export class LobbyModel {
  /** A guest has been finding the room for `StillLookingAfter`. */
  stillLooking = false;
  private readonly codeMark: TimedMark;
  private readonly linkMark: TimedMark;
  private looking = false;
  private lookingToken = 0;

  constructor(
    private readonly deps: LobbyDeps,
    private readonly hud: () => HudState,
    /** The address other machines reach this host at, when known. */
    private readonly networkAddress: () => string | null,
    private readonly changed: () => void,
  ) {
    this.codeMark = new TimedMark(CodeCopiedFor, deps, changed);
    this.linkMark = new TimedMark(CodeCopiedFor, deps, changed);
  }

  get codeCopied(): boolean {
    return this.codeMark.on;
  }

  get linkCopied(): boolean {
    return this.linkMark.on;
  }

  copyCode(): void {
    const code = this.hud().netCode;
    if (!code) return;
    // The check mark shows even when the browser refuses the write.
    this.deps.copyText(code).catch(() => undefined);
    this.codeMark.show();
  }

  /** The link that opens the game straight into the lobby's room, for this host's network. */
  joinLink(): string {
    const code = this.hud().netCode;
    return code ? joinLinkFor(this.networkAddress() ?? this.deps.origin(), code) : '';
  }

  copyLink(): void {
    const link = this.joinLink();
    if (!link) return;
    this.deps.copyText(link).catch(() => undefined);
    this.linkMark.show();
  }

  // A guest still finding its room after a while is told to check the code; it keeps its lobby.
  // One that got in, directly or through the relay, or that waits for the next match has found
  // it: the hint goes (and its timer with it).
  watchConnecting(state: HudState, before: HudState): void {
    const finding = findingRoom(state);
    const sameSession = state.netCode === before.netCode && before.screen === 'lobby';
    if (finding && this.looking && sameSession) return;
    this.lookingToken += 1;
    this.looking = finding;
    this.stillLooking = false;
    if (!finding) return;
    const token = this.lookingToken;
    this.deps.later(StillLookingAfter, () => {
      if (token !== this.lookingToken) return;
      this.stillLooking = true;
      this.changed();
    });
  }
}
