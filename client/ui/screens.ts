// The screens' state and every decision they make: which screen and dialog show, where the
// focus is, and which shell operation a click, key or pad button leads to. Components render
// from it; keyboard and gamepad input call its confirm/back/move operations.
import {
  type ColourVision,
  defaultHud,
  type ExtraSettingKey,
  type HudState,
  type Mode,
  type ShellApi,
  type ShellInfo,
  type TouchRecord,
} from '../shell-api';
import { ControlsScreen } from './controls-screen';
import { browserPanelDeps, DesignerPanel, type PanelDeps } from './designer-panel';
import { filterJoinCode } from './format';
import { browserHostRequests, HostProbes, type HostRequests } from './host-probes';
import { readKeyLayout, type KeyLayout } from './key-names';
import { LobbyModel, type LobbyDeps } from './lobby-model';
import { MutatorCatalog } from './mutators';
import { ControlsEntry, OptionsEntries, OptionsTable } from './options-model';
import {
  pauseActions,
  pickerFocus,
  pickerRows,
  resultActions,
  visibleMenuItems,
  wrapIndex,
  type MatchAction,
  type PickerRow,
} from './nav';
import { AiCountRows, ColourVisionChoices, KillGoals, type MenuItem, type MenuItemId } from './tables';
import type { NavAction } from './pad-nav';

export type DialogKind = 'join' | 'map' | 'ai' | 'goal';

/** What keys and pad buttons act on right now. */
export type NavContext =
  | DialogKind
  | 'menu'
  | 'how'
  | 'options'
  | 'controls'
  | 'lobby'
  | 'paused'
  | 'results'
  | 'editor'
  | 'none';

export interface ScreensDeps extends LobbyDeps, HostRequests {
  /** What the keyboard's writing keys type, where the browser tells (key names on screen). */
  keyLayout?(): Promise<KeyLayout | null>;
}

const browserDeps: ScreensDeps = {
  // Async so that a page without clipboard access rejects instead of throwing.
  copyText: async (text) => navigator.clipboard.writeText(text),
  later: (ms, fn) => void setTimeout(fn, ms),
  origin: () => window.location.origin,
  ...browserHostRequests,
  keyLayout: () => readKeyLayout(),
};

export class Screens {
  hud: HudState = defaultHud();
  ready = false;
  progress = { done: 0, total: 0 };
  /** Whether a start waits for loads (the shell's `onWait`). */
  waiting = false;
  menuFocus = 0;
  listFocus = 0;
  dialog: DialogKind | null = null;
  pickerMode: Mode | null = null;
  chosenMap = '';
  mapRows: PickerRow[] = [];
  joinCode = '';
  padCount = 0;
  difficulty = 4;
  /** The designer panel, while the screen is "editor". */
  designer: DesignerPanel | null = null;
  /** Options → Controls, and the bindings every text that names a key reads. */
  readonly controls = new ControlsScreen(
    () => this.live,
    () => this.changed(),
    () => (this.listFocus = ControlsEntry),
  );

  private shell: ShellApi | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly screenListeners = new Set<() => void>();

  /** What the page asked the host that serves it. */
  readonly host: HostProbes;
  readonly lobby: LobbyModel;

  constructor(
    private readonly deps: ScreensDeps = browserDeps,
    private readonly panelDeps: PanelDeps = browserPanelDeps,
  ) {
    this.host = new HostProbes(deps, () => this.changed());
    this.lobby = new LobbyModel(
      deps,
      () => this.hud,
      () => this.host.networkAddress(),
      () => this.changed(),
    );
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Called when the shell's screen changes (the gamepad clears its held state). */
  onScreenChange(listener: () => void): () => void {
    this.screenListeners.add(listener);
    return () => this.screenListeners.delete(listener);
  }

  private changed(): void {
    for (const listener of this.listeners) listener();
  }

  // ---- from the shell ----

  setProgress(done: number, total: number): void {
    this.progress = { done, total };
    this.changed();
  }

  /** The shell runs: take the stored settings it reports. */
  attach(shell: ShellApi): void {
    this.shell = shell;
    this.controls.take(shell.info());
    void this.deps.keyLayout?.().then((layout) => this.controls.setLayout(layout));
    this.changed();
  }

  /** Started, or failed to start: the loading screen leaves either way. */
  markReady(): void {
    this.ready = true;
    this.changed();
  }

  /** A match, the designer or a lobby waits for pictures still loading: the loading screen shows. */
  setWaiting(waiting: boolean): void {
    this.waiting = waiting;
    this.changed();
  }

  setHud(state: HudState): void {
    const before = this.hud;
    this.hud = state;
    this.lobby.watchConnecting(state, before);
    if (state.difficulty !== before.difficulty) this.difficulty = state.difficulty;
    if (state.screen !== before.screen) {
      this.listFocus = 0;
      // The panel is rebuilt each time the designer opens; the editor behind it lives on.
      this.designer?.close();
      this.designer = null;
      const shell = this.live;
      if (state.screen === 'editor' && shell) {
        // Share links go out under the address the lobby's invitations use.
        const linkOrigin = (): string => this.host.networkAddress() ?? this.deps.origin();
        this.designer = new DesignerPanel(shell, () => this.changed(), this.panelDeps, linkOrigin);
      }
      // The menu's own dialogs belong to the menu screen.
      if (state.screen !== 'menu') this.dialog = null;
      this.controls.leave();
      for (const listener of this.screenListeners) listener();
    }
    this.changed();
  }

  setPadCount(count: number): void {
    if (count === this.padCount) return;
    this.padCount = count;
    this.shell?.setPolledPads(count);
    this.changed();
  }

  // ---- reading ----

  /** The shell when it runs; no action is taken before. */
  private get live(): ShellApi | null {
    return this.shell && this.shell.info().running ? this.shell : null;
  }

  info(): ShellInfo | null {
    return this.shell?.info() ?? null;
  }

  // The settings as the core keeps them: read from its record, never copied here.
  get music(): boolean {
    return this.info()?.settings.music ?? true;
  }
  get shake(): boolean {
    return this.info()?.settings.shake ?? true;
  }
  /** A switch that an older record lacks reads as on. */
  setting(key: ExtraSettingKey): boolean {
    return this.info()?.settings[key] ?? true;
  }
  get rules(): Record<string, boolean> {
    return this.info()?.rules ?? {};
  }

  menuItems(): MenuItem[] {
    return visibleMenuItems(this.info()?.canContinue ?? false);
  }

  /** The menu focus, kept inside the visible items. */
  menuIndex(): number {
    return Math.min(this.menuFocus, this.menuItems().length - 1);
  }

  pauseActions(): MatchAction[] {
    return pauseActions(this.info()?.fromEditor ?? false);
  }

  resultActions(): MatchAction[] {
    return resultActions(this.hud);
  }

  context(): NavContext {
    switch (this.hud.screen) {
      case 'menu':
        return this.dialog ?? 'menu';
      case 'options':
        return this.controls.open ? 'controls' : 'options';
      case 'how':
      case 'lobby':
      case 'paused':
      case 'results':
      case 'editor':
        return this.hud.screen;
      default:
        return 'none';
    }
  }

  private listLength(context: NavContext): number {
    switch (context) {
      case 'menu':
        return this.menuItems().length;
      case 'map':
        return this.mapRows.length;
      case 'ai':
        return AiCountRows.length;
      case 'goal':
        return KillGoals.length;
      case 'options':
        return OptionsEntries;
      case 'paused':
        return this.pauseActions().length;
      case 'results':
        return this.resultActions().length;
      default:
        return 0;
    }
  }

  // ---- focus ----

  focusMenu(index: number): void {
    if (this.menuFocus === index) return;
    this.menuFocus = index;
    this.changed();
  }

  focusList(index: number): void {
    if (this.listFocus === index) return;
    this.listFocus = index;
    this.changed();
  }

  /** One navigation action from the keyboard or (`fromPad`) the first gamepad. */
  act(action: NavAction, fromPad: boolean): void {
    if (this.context() === 'editor') {
      // The designer's panel takes everything else.
      if (action === 'back') this.back();
      else if (action === 'start') this.start();
      return;
    }
    if (this.context() === 'controls') return this.controls.act(action, fromPad);
    switch (action) {
      case 'up':
        this.move(-1);
        break;
      case 'down':
        this.move(1);
        break;
      case 'left':
        this.horizontal(-1, fromPad);
        break;
      case 'right':
        this.horizontal(1, fromPad);
        break;
      case 'confirm':
        this.confirm();
        break;
      case 'start':
        this.start();
        break;
      case 'back':
        this.back();
        break;
      case 'lb':
        this.bumper(-1);
        break;
      case 'rb':
        this.bumper(1);
        break;
    }
  }

  /** Up (−1) or down (+1), wrapping over the current list. */
  move(delta: number): void {
    const context = this.context();
    const n = this.listLength(context);
    if (n === 0) return;
    if (context === 'menu') this.menuFocus = wrapIndex(this.menuIndex(), delta, n);
    else this.listFocus = wrapIndex(Math.min(this.listFocus, n - 1), delta, n);
    this.changed();
  }

  /** Left (−1) or right (+1): difficulty on the menu; on the options screen only the pad flips. */
  horizontal(delta: number, fromPad: boolean): void {
    const context = this.context();
    if (context === 'menu') this.setDifficulty(this.difficulty + delta);
    else if (context === 'options' && fromPad) this.confirm();
  }

  // ---- confirm and back ----

  confirm(): void {
    if (this.replaying()) return this.skipReplay();
    switch (this.context()) {
      case 'join':
        this.join();
        break;
      case 'map': {
        const row = this.mapRows[this.listFocus];
        if (row) this.takeMap(row.id);
        break;
      }
      case 'ai':
        this.takeAiCount(AiCountRows[this.listFocus]?.count ?? 1);
        break;
      case 'goal':
        this.takeKillGoal(KillGoals[this.listFocus] ?? 10);
        break;
      case 'menu': {
        const item = this.menuItems()[this.menuIndex()];
        if (item) this.perform(item.id);
        break;
      }
      case 'how':
        this.toMenuScreen();
        break;
      case 'options':
        this.optionsEntry(this.listFocus);
        break;
      case 'paused':
        this.matchAction(this.pauseActions()[this.listFocus]);
        break;
      case 'results':
        this.matchAction(this.resultActions()[this.listFocus]);
        break;
      case 'lobby':
        if (this.hud.netRole === 'host') this.live?.startOnline();
        break;
      default:
        break;
    }
  }

  /** The pad's Start: resumes on the pause screen, else confirms. */
  start(): void {
    if (this.replaying()) return this.skipReplay();
    if (this.context() === 'paused') this.live?.resume();
    else if (this.context() === 'editor') this.live?.playCustom('duel-local');
    else this.confirm();
  }

  back(): void {
    if (this.replaying()) return this.skipReplay();
    switch (this.context()) {
      case 'join':
      case 'map':
        this.closeDialog();
        break;
      case 'ai':
        this.openMapPicker(this.chosenMap);
        break;
      case 'goal':
        if (this.pickerMode === 'duel-ai') this.openAiPicker();
        else this.openMapPicker(this.chosenMap);
        break;
      case 'how':
      case 'options':
        this.toMenuScreen();
        break;
      case 'lobby':
        this.live?.toMenu();
        break;
      case 'editor':
        this.live?.leaveEditor();
        break;
      case 'paused':
        this.live?.resume();
        break;
      case 'results':
        this.live?.toMenu();
        break;
      default:
        break;
    }
  }

  /** LB (−1) and RB (+1) on the menu. */
  bumper(delta: number): void {
    if (this.context() === 'menu') this.setDifficulty(this.difficulty + delta);
  }

  // ---- menu ----

  perform(id: MenuItemId): void {
    const shell = this.live;
    if (!shell) return;
    shell.unlock();
    switch (id) {
      case 'ascent':
      case 'duel-local':
      case 'duel-ai':
      case 'duel-online':
        this.pickerMode = id;
        this.openMapPicker(null);
        break;
      case 'continue':
        this.dialog = null;
        shell.play('ascent', true);
        break;
      case 'join':
        this.joinCode = '';
        this.dialog = 'join';
        break;
      case 'options':
        this.listFocus = 0;
        shell.setScreen('options');
        break;
      case 'how':
        shell.setScreen('how');
        break;
      case 'editor':
        shell.openEditor();
        break;
    }
    this.changed();
  }

  setDifficulty(n: number): void {
    const value = Math.min(10, Math.max(1, Math.round(n)));
    const shell = this.live;
    if (!shell || value === this.difficulty) return;
    this.difficulty = value;
    shell.setDifficulty(value);
    this.changed();
  }

  toggleMusic(): void {
    const shell = this.live;
    if (!shell) return;
    shell.unlock();
    shell.setSetting('music', !this.music);
    this.changed();
  }

  toggleShake(): void {
    const shell = this.live;
    if (!shell) return;
    shell.setSetting('shake', !this.shake);
    this.changed();
  }

  /** The options' "Pad rumble" and "Final-kill replay" switches. */
  toggleExtra(key: ExtraSettingKey): void {
    const shell = this.live;
    if (!shell) return;
    shell.setSetting(key, !this.setting(key));
    this.changed();
  }

  /** The options' "Colour vision": the next palette of the choices, round to the first. */
  cycleColourVision(): void {
    const shell = this.live;
    if (!shell) return;
    const at = ColourVisionChoices.findIndex((choice) => choice.id === this.hud.colourVision);
    const next = ColourVisionChoices[(at + 1) % ColourVisionChoices.length]?.id ?? 'default';
    this.setColourVision(next);
  }

  setColourVision(vision: ColourVision): void {
    const shell = this.live;
    if (!shell) return;
    // The shell pushes its record at once, palette and marks included.
    shell.setColourVision(vision);
    this.changed();
  }

  /** The options' "Shape marks" switch. */
  toggleShapeMarks(): void {
    const shell = this.live;
    if (!shell) return;
    shell.setSetting('shapeMarks', !this.hud.shapeMarks);
    this.changed();
  }

  /** The deciding kill plays again: any confirm or back goes straight to the results. */
  replaying(): boolean {
    return this.hud.screen === 'results' && this.hud.finalKill >= 0;
  }

  /** Bound: the banner hands it to its listeners. */
  readonly skipReplay = (): void => {
    this.live?.skipReplay?.();
  };

  private toMenuScreen(): void {
    this.live?.setScreen('menu');
  }

  // ---- pickers ----

  closeDialog(): void {
    this.dialog = null;
    this.changed();
  }

  /** Opens the map picker of the current picker mode, focused on `focusId` when given. */
  private openMapPicker(focusId: string | null): void {
    const shell = this.live;
    const mode = this.pickerMode;
    if (!shell || !mode) return;
    this.mapRows = pickerRows(shell.mapChoices(mode));
    const current = focusId ?? shell.info().playMapId;
    this.listFocus = pickerFocus(this.mapRows, current, shell.defaultMapId(mode));
    this.dialog = 'map';
    this.changed();
  }

  private openAiPicker(): void {
    const info = this.info();
    this.listFocus = info?.lastAiCount === 2 ? 1 : 0;
    this.dialog = 'ai';
    this.changed();
  }

  private openGoalPicker(): void {
    const info = this.info();
    this.listFocus = Math.max(0, KillGoals.indexOf(info?.lastKillGoal ?? 10));
    this.dialog = 'goal';
    this.changed();
  }

  takeMap(id: string): void {
    const shell = this.live;
    if (!shell || !this.pickerMode) return;
    this.dialog = null;
    if (this.pickerMode === 'ascent') {
      shell.play('ascent', false, id);
      this.changed();
      return;
    }
    this.chosenMap = id;
    if (this.pickerMode === 'duel-ai') this.openAiPicker();
    else this.openGoalPicker();
  }

  takeAiCount(count: number): void {
    const shell = this.live;
    if (!shell) return;
    shell.setAiCount(count);
    this.openGoalPicker();
  }

  takeKillGoal(goal: number): void {
    const shell = this.live;
    const mode = this.pickerMode;
    if (!shell || !mode) return;
    shell.setKillGoal(goal);
    this.dialog = null;
    if (mode === 'duel-online') shell.hostOnline(this.chosenMap, goal);
    else shell.play(mode, false, this.chosenMap);
    this.changed();
  }

  /** "Open level designer" from the picker's empty "Yours" group. */
  openDesigner(): void {
    const shell = this.live;
    if (!shell) return;
    this.dialog = null;
    shell.unlock();
    shell.openEditor();
    this.changed();
  }

  // ---- join ----

  setJoinCode(text: string): void {
    this.joinCode = filterJoinCode(text);
    this.changed();
  }

  join(): void {
    const shell = this.live;
    if (!shell || this.joinCode.length !== 5) return;
    shell.joinOnline(this.joinCode);
    this.dialog = null;
    this.changed();
  }

  // ---- options ----

  /** Acts on the options entry at `index` (see options-model.ts) and focuses it. */
  optionsEntry(index: number): void {
    const shell = this.live;
    const entry = OptionsTable[index];
    if (!shell || !entry) return;
    this.listFocus = index;
    switch (entry.kind) {
      case 'mutator':
        shell.setRule(entry.id, !this.rules[entry.id]);
        break;
      case 'switch':
        return this.toggleExtra(entry.key);
      case 'colourVision':
        return this.cycleColourVision();
      case 'shapeMarks':
        return this.toggleShapeMarks();
      case 'enableAll':
      case 'none':
        shell.setRulesAll(entry.kind === 'enableAll');
        break;
      case 'controls':
        return this.controls.show();
    }
    this.changed();
  }

  // ---- lobby ----

  tryAgain(): void {
    const shell = this.live;
    if (!shell) return;
    if (this.hud.netRole === 'host') {
      // Hosting again with the shell's current online map and saved goal, which is what a
      // host session started from.
      const info = shell.info();
      shell.hostOnline(info.playMapId, info.lastKillGoal);
    } else {
      shell.joinOnline(this.hud.netCode || this.joinCode);
    }
  }

  startMatch(): void {
    this.live?.startOnline();
  }

  leaveLobby(): void {
    this.live?.toMenu();
  }

  /** A page opened at "/?join=12345" goes straight to that room (digits as the join dialog). */
  joinFromLink(search: string): boolean {
    const code = filterJoinCode(new URLSearchParams(search).get('join') ?? '');
    const shell = this.live;
    if (!shell || code.length !== 5) return false;
    this.joinCode = code;
    shell.unlock();
    shell.joinOnline(code);
    this.changed();
    return true;
  }

  // ---- match ----

  matchAction(action: MatchAction | undefined): void {
    const shell = this.live;
    if (!shell || !action) return;
    shell[action.op]();
  }

  pause(): void {
    this.live?.pause();
  }

  /** The on-screen controls' record, for the input devices. */
  setTouch(touch: TouchRecord): void {
    this.shell?.setTouch(touch);
  }
}
