// The designer panel's own state and its steps: the name field, the saved maps, the saved and
// copied flags, the save, copy and paste steps, and the 160-ms re-read of what keyboard
// shortcuts, loads and undo change behind the panel's back. Every other value the panel shows
// it reads from the core's editor each time it draws. Made when the designer opens, closed
// when it leaves.
import type { DesignerApi, DesignerLists, DesignerState, Mode, ShellApi } from '../shell-api';

export const RereadEvery = 160; // ms between re-reads of the editor
export const SavedFor = 900; // ms the save icon shows the accent colour
export const CopiedFor = 800; // ms the copy button reads "Copied"

/** Shown when the browser refuses to hand the page the clipboard's text. */
export const PasteBlockedNote = 'Paste blocked by the browser';

export interface PanelDeps {
  writeText(text: string): Promise<void>;
  readText(): Promise<string>;
  later(ms: number, fn: () => void): void;
  /** Calls fn every ms until the returned stop is called. */
  every(ms: number, fn: () => void): () => void;
}

export const browserPanelDeps: PanelDeps = {
  // Async so that a page without clipboard access (no secure context) rejects instead of throwing.
  writeText: async (text) => navigator.clipboard.writeText(text),
  readText: async () => navigator.clipboard.readText(),
  later: (ms, fn) => void setTimeout(fn, ms),
  every: (ms, fn) => {
    const id = setInterval(fn, ms);
    return () => clearInterval(id);
  },
};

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

  private readonly editor: DesignerApi;
  private stop: (() => void) | null = null;
  private savedToken = 0;
  private copiedToken = 0;
  private closed = false;

  constructor(
    private readonly shell: ShellApi,
    private readonly changed: () => void,
    private readonly deps: PanelDeps = browserPanelDeps,
  ) {
    this.editor = shell.designer;
    const state = this.editor.state();
    this.nameText = state.name;
    this.tool = state.tool;
    this.wave = state.wave;
    this.wrapY = state.wrapY;
    this.readLists();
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
    const state = this.editor.state();
    this.tool = state.tool;
    this.wave = state.wave;
    this.wrapY = state.wrapY;
    this.nameText = state.name;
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

  /** The copy step; a refused write changes nothing. */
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
      () => undefined,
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

  deleteMap(id: string): void {
    this.editor.deleteMap(id);
    this.readLists();
    this.act(() => undefined);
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
