// The designer panel's own state and its steps: the name field, the saved maps, the saved and
// copied flags, the save, copy and paste steps, sharing, export and import, the notice under the
// arena (with its Undo after a delete), and the 160-ms re-read of what keyboard shortcuts,
// loads and undo change behind the panel's back. Every other value the panel shows it reads
// from the core's editor each time it draws. Made when the designer opens, closed when it
// leaves.
import type { DesignerApi, DesignerLists, DesignerState, Mode, ShellApi } from '../shell-api';
import { MaxArenaBytes, shareLinkFor, takeLinkNote } from './designer-link';

export const RereadEvery = 160; // ms between re-reads of the editor
export const SavedFor = 900; // ms the save icon shows the accent colour
export const CopiedFor = 800; // ms the copy button reads "Copied"
export const NoticeFor = 6000; // ms a notice (and its Undo) stays under the arena

/** Shown when the browser refuses to hand the page the clipboard's text. */
export const PasteBlockedNote = 'Paste blocked by the browser';
/** Shown when the browser refuses to take text onto the clipboard. */
export const CopyBlockedNote = 'The browser refused the clipboard. Share or Export carry the arena instead.';
export const LinkCopyBlockedNote = 'The browser refused the clipboard. Select the link and copy it, or scan the code.';
export const NotArenaFileNote = 'That file holds no readable arena. Nothing changed.';

/** A file the player picked for import: its size first, so a huge one is never read. */
export interface PickedFile {
  readonly size: number;
  text(): Promise<string>;
}

export interface PanelDeps {
  writeText(text: string): Promise<void>;
  readText(): Promise<string>;
  later(ms: number, fn: () => void): void;
  /** Calls fn every ms until the returned stop is called. */
  every(ms: number, fn: () => void): () => void;
  // The two below are the page's alone; a panel without them exports nothing and guards nothing.
  /** Offers the text to the player as a file download. */
  download?(fileName: string, text: string): void;
  /** Has the browser ask before the page is left while `unsaved` says so. */
  guardUnsaved?(unsaved: () => boolean): void;
}

let unloadGuard: (() => boolean) | null = null;

export const browserPanelDeps: PanelDeps = {
  // Async so that a page without clipboard access (no secure context) rejects instead of throwing.
  writeText: async (text) => navigator.clipboard.writeText(text),
  readText: async () => navigator.clipboard.readText(),
  later: (ms, fn) => void setTimeout(fn, ms),
  every: (ms, fn) => {
    const id = setInterval(fn, ms);
    return () => clearInterval(id);
  },
  download: (fileName, text) => {
    const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  },
  // One listener for the page's life: the editor and its arena outlive the panel.
  guardUnsaved: (unsaved) => {
    if (!unloadGuard) {
      window.addEventListener('beforeunload', (event) => {
        if (!unloadGuard?.()) return;
        event.preventDefault();
        event.returnValue = '';
      });
    }
    unloadGuard = unsaved;
  },
};

/** Characters no file system takes in a name. */
const UnsafeInFileName = /[\u0000-\u001f\u007f/\\:*?"<>|]+/g;

/** "<name>.json" for an export, with what file systems refuse taken out of the name. */
export function exportFileName(arenaName: string): string {
  const safe = arenaName.replace(UnsafeInFileName, '-').replace(/^[\s.-]+|[\s.-]+$/g, '');
  return `${safe || 'arena'}.json`;
}

/** A line under the arena for a few seconds, with at most one action. */
export interface PanelNotice {
  text: string;
  action: { label: string; run: () => void } | null;
}

export class DesignerPanel {
  /** The name field's text. */
  nameText: string;
  maps: DesignerLists['maps'] = [];
  templates: DesignerLists['templates'] = [];
  /** As last read from the editor (every 160 ms and after each action). */
  tool: string;
  wave: number;
  wrapY: boolean;
  saved = false;
  copied = false;
  notice: PanelNotice | null = null;
  /** The share link while the share box is open. */
  shareLink: string | null = null;

  private readonly editor: DesignerApi;
  private stop: (() => void) | null = null;
  private savedToken = 0;
  private copiedToken = 0;
  private noticeToken = 0;
  private closed = false;
  /** The editor's record at the last re-read. */
  private lastRead: DesignerState | null = null;

  constructor(
    private readonly shell: ShellApi,
    private readonly changed: () => void,
    private readonly deps: PanelDeps = browserPanelDeps,
    /** The address other machines reach this page at, for share links. */
    private readonly linkOrigin: () => string = () => window.location.origin,
  ) {
    this.editor = shell.designer;
    const state = this.editor.state();
    this.nameText = state.name;
    this.tool = state.tool;
    this.wave = state.wave;
    this.wrapY = state.wrapY;
    this.readLists();
    deps.guardUnsaved?.(() => this.editor.state().dirty);
    this.takeLinkNote();
    this.stop = deps.every(RereadEvery, () => this.reread());
  }

  close(): void {
    this.closed = true;
    this.stop?.();
    this.stop = null;
  }

  /** The editor's state now: what the panel draws besides its own fields. */
  state(): DesignerState {
    return this.editor.state();
  }

  private reread(): void {
    this.takeLinkNote();
    // The editor hands back the same record while nothing changed in it: nothing to redraw.
    const state = this.editor.state();
    if (state === this.lastRead) return;
    this.lastRead = state;
    this.tool = state.tool;
    this.wave = state.wave;
    this.wrapY = state.wrapY;
    this.nameText = state.name;
    this.changed();
  }

  /** A share link opened while the page started, or while the panel was up, may bring a note. */
  private takeLinkNote(): void {
    const note = takeLinkNote();
    if (note) this.notify(note);
  }

  /** Shows a notice under the arena for `NoticeFor`, replacing the one before. */
  notify(text: string, action: PanelNotice['action'] = null): void {
    const token = ++this.noticeToken;
    this.notice = { text, action };
    this.changed();
    this.deps.later(NoticeFor, () => {
      if (token !== this.noticeToken || this.closed) return;
      this.notice = null;
      this.changed();
    });
  }

  dismissNotice(): void {
    this.noticeToken += 1;
    this.notice = null;
    this.changed();
  }

  private readLists(): void {
    const lists = this.editor.lists();
    this.templates = lists.templates;
    this.maps = lists.maps;
  }

  /** Runs an editor call, then re-reads and redraws at once. */
  private act(run: () => void): void {
    run();
    const state = this.editor.state();
    this.tool = state.tool;
    this.wave = state.wave;
    this.wrapY = state.wrapY;
    this.changed();
  }

  // ---- top bar ----

  setName(text: string): void {
    this.nameText = text;
    this.act(() => this.editor.setName(text));
  }
  cycleBg(): void {
    this.act(() => this.editor.cycleBg(1));
  }
  cycleTheme(): void {
    this.act(() => this.editor.cycleTheme(1));
  }
  toggleWrap(): void {
    this.act(() => this.editor.run('toggleWrap'));
  }
  toggleMirror(): void {
    this.act(() => this.editor.setMirror(!this.editor.state().mirror));
  }
  toggleGrid(): void {
    this.act(() => this.editor.setShowGrid(!this.editor.state().showGrid));
  }
  undo(): void {
    this.act(() => this.editor.run('undo'));
  }
  redo(): void {
    this.act(() => this.editor.run('redo'));
  }

  /** The save step: store the arena under its id (or a new one) with the field's name. */
  save(): void {
    const id = this.editor.save(this.nameText);
    this.readLists();
    if (!id) {
      // Not stored: the arena stays unsaved and the status note says why.
      this.act(() => undefined);
      return;
    }
    const token = ++this.savedToken;
    this.saved = true;
    this.deps.later(SavedFor, () => {
      if (token !== this.savedToken || this.closed) return;
      this.saved = false;
      this.changed();
    });
    this.act(() => undefined);
  }

  /** "Duel" and "Hunt": the arena that is played is also in the library. */
  play(mode: Extract<Mode, 'duel-local' | 'ascent'>): void {
    this.save();
    this.shell.playCustom(mode);
  }

  menu(): void {
    this.shell.leaveEditor();
  }

  // ---- tool column ----

  setTool(id: string): void {
    this.act(() => this.editor.setTool(id));
  }
  setWave(n: number): void {
    this.act(() => this.editor.setWave(n));
  }
  setSpawnSlot(slot: number): void {
    this.act(() => this.editor.setSpawnSlot(slot));
  }
  setEnemyKind(kind: string): void {
    this.act(() => this.editor.setEnemyKind(kind));
  }

  // ---- inspector ----

  setPlatKind(kind: string): void {
    this.act(() => this.editor.setPlatKind(kind));
  }
  /** Sets the trap, or clears it when the platform already has it. */
  toggleTrap(trap: 'crack' | 'nova'): void {
    const current = this.editor.state().plat?.trap ?? null;
    this.act(() => this.editor.setTrap(current === trap ? null : trap));
  }
  duplicate(): void {
    this.act(() => this.editor.run('duplicate'));
  }
  flip(): void {
    this.act(() => this.editor.run('mirrorX'));
  }
  fillFloor(): void {
    this.act(() => this.editor.run('fillFloor'));
  }

  /** The copy step; a refused write changes nothing and says where else the arena can go. */
  copy(): void {
    const text = this.editor.toClipboard();
    this.deps.writeText(text).then(
      () => {
        if (this.closed) return;
        const token = ++this.copiedToken;
        this.copied = true;
        this.editor.note('Copied JSON');
        this.changed();
        this.deps.later(CopiedFor, () => {
          if (token !== this.copiedToken || this.closed) return;
          this.copied = false;
          this.changed();
        });
      },
      () => {
        if (!this.closed) this.notify(CopyBlockedNote);
      },
    );
  }

  /** The paste step: the editor notes "Pasted arena" or "Paste failed". */
  paste(): void {
    this.deps.readText().then(
      (text) => {
        if (this.closed) return;
        this.editor.fromClipboard(text);
        this.nameText = this.editor.state().name;
        this.act(() => undefined);
      },
      () => {
        // The page may not read the clipboard (permission refused, or no secure context).
        if (this.closed) return;
        this.act(() => this.editor.note(PasteBlockedNote));
      },
    );
  }

  // ---- arenas ----

  newArena(): void {
    this.act(() => this.editor.run('newBlank'));
    this.nameText = this.editor.state().name;
  }

  openTemplate(id: string, name: string): void {
    this.act(() => this.editor.openTemplate(id));
    this.nameText = name;
  }

  openMap(id: string, name: string): void {
    this.act(() => {
      if (this.editor.openMap(id)) this.nameText = name;
    });
  }

  /** Deletes at once; the notice offers Undo for a few seconds. */
  deleteMap(id: string): void {
    const name = this.maps.find((m) => m.id === id)?.name ?? '';
    this.editor.deleteMap(id);
    this.readLists();
    this.act(() => undefined);
    this.notify(name ? `Deleted ${name}` : 'Deleted', { label: 'Undo', run: () => this.restoreDeleted() });
  }

  restoreDeleted(): void {
    this.editor.restoreDeleted();
    this.readLists();
    this.dismissNotice();
    this.act(() => undefined);
  }

  // ---- arenas that travel ----

  /** Opens the share box with a link that carries the arena; the host stores nothing. */
  async share(): Promise<void> {
    const link = await shareLinkFor(this.linkOrigin(), this.editor.toClipboard());
    if (this.closed) return;
    this.shareLink = link;
    this.changed();
  }

  closeShare(): void {
    this.shareLink = null;
    this.changed();
  }

  copyShareLink(): void {
    const link = this.shareLink;
    if (!link) return;
    this.deps.writeText(link).then(
      () => {
        if (!this.closed) this.notify('Link copied');
      },
      () => {
        if (!this.closed) this.notify(LinkCopyBlockedNote);
      },
    );
  }

  /** Downloads the arena text as "<name>.json". */
  exportFile(): void {
    const fileName = exportFileName(this.editor.state().name);
    this.deps.download?.(fileName, this.editor.toClipboard());
    this.act(() => this.editor.note(`Exported ${fileName}`));
  }

  /** Reads an exported arena file, as a new unsaved map; anything else changes nothing. */
  async importFile(file: PickedFile): Promise<void> {
    // Text beyond the core's limit is refused anyway: a huge file is not read at all.
    const text = file.size <= MaxArenaBytes ? await file.text().catch(() => null) : null;
    if (this.closed) return;
    if (text !== null && this.editor.takeText(text, 'import')) {
      this.nameText = this.editor.state().name;
      this.act(() => undefined);
      return;
    }
    this.notify(NotArenaFileNote);
  }

  /** The free part of the canvas, from the layout: the arena is drawn inside it. */
  setArea(x: number, y: number, w: number, h: number): void {
    this.editor.setArea(x, y, w, h);
  }
}

/** The first status line: the drag size, else the note, else the statistics; then saved state. */
export function statusLine(state: DesignerState, saved: boolean): string {
  let line: string;
  if (state.drawing) line = `${state.drawing.w}×${state.drawing.h}`;
  else if (state.status) line = state.status;
  else line = `${state.stats.plats} pieces · ${state.stats.enemies} hunters · wave ${state.wave + 1}`;
  if (saved) return `${line} · saved`;
  if (state.dirty) return `${line} · unsaved`;
  return line;
}

/** The inspector's line for a selected platform: kind · width×height in whole units. */
export function platLine(plat: NonNullable<DesignerState['plat']>): string {
  return `${plat.kind || 'brick'} · ${Math.round(plat.w)}×${Math.round(plat.h)}`;
}
