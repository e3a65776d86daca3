// Between the core's recordings and the page: keeps each finished match in the list of recent
// matches (packed), opens a recording for watching (from the list, a file or a share link) and
// passes the playback bar's controls on. The core records and plays; this only stores and
// carries text.
import type { CoreShell } from 'belvane-core';

import type { HudState, WatchState } from '../shell-api';
import { linkedRecording, packRecording, RecentMatches, type RecentMatch, unpackRecording } from './recording-store';
import type { PageStorage } from './storage';

export class PageRecordings {
  private readonly recent: RecentMatches;
  private lastKept = '';
  private watched = ''; // the text of the recording last opened for watching
  private saving: Promise<void> = Promise.resolve();

  constructor(
    private readonly core: CoreShell,
    storage: PageStorage,
    /** Runs a core operation between frames and shows its effect. */
    private readonly command: (run: () => void) => void,
  ) {
    this.recent = new RecentMatches(storage);
  }

  /** After each HUD push: a match that reached its results joins the recent matches. */
  afterHud(hud: HudState): void {
    if (hud.screen !== 'results' || this.state()) return;
    const text = this.core.lastRecording();
    if (!text || text === this.lastKept) return;
    this.lastKept = text;
    const entry = {
      id: `${Date.now()}-${Math.floor(Math.random() * 1e9)}`,
      date: Date.now(),
      mode: hud.mode,
      map: hud.floorName,
      players: hud.fighters?.length ?? 0,
      winner: hud.result,
      kept: false,
    };
    this.saving = this.saving.then(async () => {
      this.recent.add({ ...entry, packed: await packRecording(text) });
    });
  }

  /** Settles once every finished match so far is stored. */
  settled(): Promise<void> {
    return this.saving;
  }

  list(): RecentMatch[] {
    return this.recent.list();
  }

  setKept(id: string, kept: boolean): RecentMatch[] {
    return this.recent.setKept(id, kept);
  }

  /** The match being watched, packed for a link and as text for a file; null when none. */
  async watchedForSharing(): Promise<{ packed: string; text: string } | null> {
    const text = this.watched;
    if (!text || !this.state()) return null;
    return { packed: await packRecording(text), text };
  }

  /** Watches a packed recording; "" when it plays, else why not. */
  async watchPacked(packed: string): Promise<string> {
    const text = await unpackRecording(packed);
    if (text === null) return 'The recording is damaged.';
    return this.watchText(text);
  }

  /** Watches a recording in the core's text form (an exported file). */
  watchText(text: string): string {
    let refused = '';
    this.command(() => {
      refused = this.core.watch(text.trim());
    });
    if (!refused) this.watched = text.trim();
    return refused;
  }

  /** Watches the page's own latest match ("Watch again"). */
  watchLatest(): string {
    const text = this.core.lastRecording();
    return text ? this.watchText(text) : 'No match has been recorded yet.';
  }

  /** The packed recording of a page address's fragment, or null. */
  linked(hash: string): string | null {
    return linkedRecording(hash);
  }

  control(command: string, value = 0): void {
    this.command(() => this.core.watchCommand(command, value));
  }

  state(): WatchState | null {
    const json = this.core.watchJson();
    return json ? (JSON.parse(json) as WatchState) : null;
  }
}
