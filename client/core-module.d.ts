// The Emscripten-built game core, resolved by the bundler to the module of the wasm build. Written
// by hand; client/core-module.test.ts holds it to what game/wasm/bindings.cpp registers.
declare module 'belvane-core' {
  /** The page's store as the core sees it. */
  export interface CoreStore {
    get(key: string): string | null;
    set(key: string, text: string): boolean;
  }

  /** The on-screen controls' record, passed whole (game/input/device_state.hpp). */
  export interface TouchState {
    moveX: number;
    jump: boolean;
    shoot: boolean;
    dodge: boolean;
    drop: boolean;
    aimX: number;
    aimY: number;
    /** The stick's position across its pad, −1..1 each way (y down); it aims when "Stick aims" is on. */
    stickX: number;
    stickY: number;
  }

  /** The core's GameShell; see game/wasm/bindings.cpp. */
  export interface CoreShell {
    init(nowMs: number): void;
    destroy(): void;
    resize(cssWidth: number, cssHeight: number, deviceRatio: number): void;
    backingSize(): [number, number];
    /** Canvas pixels per arena unit at most from the next resize on; 0 for the full resolution. */
    setMaxArenaScale(scale: number): void;
    onHidden(): void;
    /** [steps, hudDue, resumed]; `drawn` false runs the steps without drawing. */
    frame(stampMs: number, reducedMotion: boolean, pageSeconds: number, drawn: boolean): [number, boolean, boolean];
    /** A view into wasm memory: read it before the next call into the module. */
    displayList(): Float32Array;
    displayStrings(): string;
    /** Moves when the string table differs from the last frame's. */
    displayStringsVersion(): number;
    commandCount(): number;
    drainSounds(): string;
    drainRumble(): string;
    skipReplay(): void;
    /** The latest finished match as recording text ("" before any). */
    lastRecording(): string;
    /** Watches a recording: "" when it plays, else why it was refused. */
    watch(text: string): string;
    watchCommand(command: string, value: number): void;
    /** The playback's state as JSON ("" when nothing is watched). */
    watchJson(): string;
    hudJson(): string;
    play(mode: string, resume: boolean, mapId: string): void;
    retry(): void;
    respawnHere(): void;
    pause(): void;
    resume(): void;
    toMenu(): void;
    setScreen(screen: string): void;
    setKillGoal(n: number): void;
    /** Empty map id and kill goal 0 stand for none. */
    hostOnline(mapId: string, killGoal: number): void;
    joinOnline(code: string): void;
    startOnline(): void;
    closeNet(): void;
    /** The session's queued sends as a JSON array, "" when none (see game/net/queue_transport.hpp). */
    netOut(): string;
    /** One batch of the mesh's reports. */
    netIn(batch: string): void;
    setAiCount(n: number): void;
    setDifficulty(n: number): void;
    setSetting(key: string, value: boolean): void;
    setColourVision(id: string): void;
    setRule(id: string, on: boolean): void;
    setRulesAll(on: boolean): void;
    /** JSON text: {"kind": "ignored" | "bound" | "swapped", "swappedAction": index or -1, "taken": flag}. */
    bindKey(player: number, action: number, cell: number, code: string): string;
    bindPadButton(action: number, cell: number, button: number): string;
    clearKey(player: number, action: number, cell: number): void;
    clearPadButton(action: number, cell: number): void;
    resetControls(): void;
    setStickAims(on: boolean): void;
    setTouchScreen(on: boolean): void;
    infoJson(): string;
    /** Moves when `infoJson` would read differently. */
    infoVersion(): number;
    mapChoicesJson(mode: string): string;
    openEditor(): void;
    leaveEditor(): void;
    playCustom(mode: string): void;
    setTextFocus(focused: boolean): void;
    designerJson(): string;
    /** Moves when `designerJson` would read differently. */
    designerVersion(): number;
    designerListsJson(): string;
    editorTool(id: string): void;
    editorWave(n: number): void;
    editorSpawnSlot(slot: number): void;
    editorEnemyKind(kind: string): void;
    editorMirror(on: boolean): void;
    editorShowGrid(on: boolean): void;
    editorName(text: string): void;
    editorCycleBg(step: number): void;
    editorCycleTheme(step: number): void;
    editorToggleWrap(): void;
    editorUndo(): void;
    editorRedo(): void;
    editorNewBlank(): void;
    editorFillFloor(): void;
    editorMirrorX(): void;
    editorDuplicate(): void;
    editorPlatKind(kind: string): void;
    editorTrap(trap: string): void;
    editorNote(text: string): void;
    editorToClipboard(): string;
    editorFromClipboard(text: string): boolean;
    editorSave(nameField: string, nowMs: number): string;
    editorDelete(id: string): void;
    editorRestoreDeleted(): boolean;
    designerArenaJson(): string;
    editorTakeText(text: string, source: string): boolean;
    editorArea(x: number, y: number, w: number, h: number): void;
    editorOpenMap(id: string): boolean;
    editorOpenTemplate(id: string): boolean;
    keyDown(code: string): void;
    keyUp(code: string): void;
    releaseAll(): void;
    pointerMove(x: number, y: number): void;
    pointerDown(x: number, y: number, button: number): void;
    pointerUp(button: number, buttons: number): void;
    setGamepads(flat: Float64Array, count: number): void;
    setPads(count: number): void;
    setTouch(touch: TouchState): void;
    getYaw(): number;
    getSpeed(): number;
    getX(): number;
    getY(): number;
    getHp(): number;
    wound(): void;
    die(): void;
    frag(): void;
    setPos(x: number, y: number): void;
    setKeys(codes: string[]): void;
    setSteer(n: number): void;
    dump(): string;
    delete(): void;
  }

  export interface BelvaneCore {
    coreInfo(): string;
    /** Every (sheet, filter) pair the core draws sprites through, as JSON [[sheet, filter], ...]. */
    sheetFilters(): string;
    CoreShell: new (store: CoreStore, seedHi: number, seedLo: number) => CoreShell;
  }
  /** The imports the core's module is instantiated with (its glue's, passed through). */
  export type WasmImports = WebAssembly.Imports;
  export interface CoreOptions {
    locateFile?: (path: string) => string;
    /** Instantiates the module in the caller's way; `receive` takes the result. */
    instantiateWasm?: (
      imports: WasmImports,
      receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
    ) => object;
  }
  export default function createBelvaneCore(options?: CoreOptions): Promise<BelvaneCore>;
}

// Replaced at bundle time by the content-hashed address of the core's .wasm file.
declare const BELVANE_WASM_URL: string;
