#pragma once
// The LevelEditor is the model behind the level designer. It holds the arena being drawn and
// everything about the editing state (tool, selection, the gesture in progress, undo and redo,
// the status note) and turns pointer and keyboard input into edits.
//
// The shell owns one editor for the page's whole life. While the designer screen is open the
// shell records the pointer's events into `pointer` as the page reports them and calls `tick`
// once per displayed frame with the held keys, the view and the frame's time; the renderer then
// draws the designer view from the fields here, and the designer panel calls the operations
// below for its buttons and reads the fields back. A tick runs, in order: status countdown,
// keyboard shortcuts (not while a text field has the focus), then every pointer event since the
// last tick in its order (a press runs the press step, a move the drag step, a release the drag
// step at its point and then the release step; a secondary press erases), then the hover.
//
// Positions that place or size things are snapped to the 8-unit grid (a value exactly halfway
// rounds up); picking and handles use the pointer's own point. Every undoable edit records one
// snapshot of the whole arena (with its library id) before it changes anything. A press on a
// piece only selects it: a move or resize begins, and records its snapshot, when the pointer
// has moved by a grid step, so one Undo reverts the whole gesture and a click changes nothing.
//
// The editor knows nothing of storage or play: saving goes through designer_library.hpp, and
// playing is the shell's `playCustom`, which takes `exportArena`. It reads no clock: the frame
// time comes in with `tick`. A tick in which nothing changes allocates nothing.
#include "game/editor/pointer_trail.hpp"
#include "game/input/input_hub.hpp"
#include "game/input/view_transform.hpp"
#include "game/model/aim.hpp"
#include "game/model/arena.hpp"
#include "game/model/constants.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

// ---- grid, history, note --------------------------------------------------------------------
inline constexpr double EditorGrid = 8;             // units per grid step
inline constexpr std::size_t UndoDepth = 48;        // snapshots kept on the undo stack
inline constexpr double StatusSeconds = 2.2;        // a status note shows this long (real time)
inline constexpr std::size_t MaxPasteBytes = 65536; // longer clipboard text is refused unread
inline constexpr std::size_t MaxKeyStates = 32;     // key changes kept between two ticks

// ---- boxes of the things that are points ----------------------------------------------------
inline constexpr double SpawnBoxW = 22, SpawnBoxH = 36; // a spawn point's archer box, units
inline constexpr double StampSize = 28;                 // an enemy stamp's square, units
inline constexpr double HandleReach = 7;                // a handle is hit within this, per axis
// Outside its piece a handle reaches at least this many CSS pixels, and is drawn at least this
// big, so that a finger can take it on a small screen.
inline constexpr double HandleTouchReachPx = 12;
inline constexpr double HandleBoxUnits = 8;      // drawn handle square, units ...
inline constexpr double HandleBoxPx = 8;         // ... and at least this many CSS pixels
inline constexpr double MirrorAxis = ArenaW / 2; // mirror drawing flips about x = 480

// ---- drawing --------------------------------------------------------------------------------
inline constexpr double MinDrawn = 16;        // a drag smaller on both axes is a click: dropped
inline constexpr double PlatformDrawMin = 16; // drawn platform: width and brick height at least
inline constexpr double LedgeHeight = 16;     // wood and ice ledges are exactly this high
inline constexpr double PitDrawMinW = 24;     // drawn pit: width at least
inline constexpr double PitDrawMinH = 16;     //            height at least
inline constexpr double ResizeMinW = 16;      // resizing keeps a piece at least this wide
inline constexpr double ResizeMinH = 8;       //                        and this high
inline constexpr double DuplicateOffset = 16; // a duplicate lands this far right and down
inline constexpr int NudgeFast = 4;           // grid steps of an arrow key with Shift

// ---- fill floor -----------------------------------------------------------------------------
inline constexpr double FloorClearY = 500; // platforms at this y or lower down are replaced
inline constexpr double FloorY = 522, FloorH = 18;

// ---- move limits, per kind of piece (top-left corner, units) --------------------------------
struct MoveLimits {
  double minX, maxX, minY, maxY;
};
inline constexpr MoveLimits PlatformMove{-40, 948, 0, 532};
inline constexpr MoveLimits PitMove{0, 948, 0, 532};
inline constexpr MoveLimits MarkerMove{8, 920, 8, 500}; // spawn points and enemies

// ---- tools ----------------------------------------------------------------------------------
enum class Tool : std::uint8_t { Select, Brick, Wood, Ice, Pit, Spawn, Enemy, Erase };

struct ToolEntry {
  Tool tool;
  std::string_view id;    // "select", ...
  std::string_view label; // "Select", ...
};

// The palette in order; the position (1-8) is the number key that picks the tool.
inline constexpr std::array<ToolEntry, 8> ToolPalette{{
    {Tool::Select, "select", "Select"},
    {Tool::Brick, "brick", "Brick"},
    {Tool::Wood, "wood", "Wood"},
    {Tool::Ice, "ice", "Ice"},
    {Tool::Pit, "pit", "Pit"},
    {Tool::Spawn, "spawn", "Spawn"},
    {Tool::Enemy, "enemy", "Enemy"},
    {Tool::Erase, "erase", "Erase"},
}};

std::string_view toolId(Tool tool);
std::optional<Tool> parseTool(std::string_view id);

// ---- selection, boxes, handles --------------------------------------------------------------
enum class PieceKind : std::uint8_t { Plat, Pit, Spawn, Enemy };
std::string_view pieceKindId(PieceKind kind); // "plat", "pit", "spawn", "enemy"

// One piece of the arena: an index in the platforms or pits, a spawn slot 0-3, or an index in
// the current wave. The editor keeps `selected` naming an existing piece at all times.
struct EditorSelection {
  PieceKind t = PieceKind::Plat;
  int i = 0;
  bool operator==(const EditorSelection&) const = default;
};

struct EditorRect {
  double x = 0, y = 0, w = 0, h = 0; // units, top-left corner and size
  bool operator==(const EditorRect&) const = default;
};

struct EditorHandle {
  std::string_view id; // "nw", "n", "ne", "e", "se", "s", "sw", "w"
  double x = 0, y = 0;
};

// The eight handles of a box: corners and edge middles, from the top-left corner clockwise.
std::array<EditorHandle, 8> handles(const EditorRect& box);

struct EditorStats {
  int plats = 0;   // platforms
  int pits = 0;    // pits
  int enemies = 0; // over every wave
  int waves = 1;   // at least 1
};

// The view mapping of a tick: the shell's letterbox transform with the canvas's sizes.
using EditorView = ViewTransform;

struct MoveGesture {
  EditorSelection sel;
  double ox = 0, oy = 0; // snapped press point
  double sx = 0, sy = 0; // the piece's corner at the press (of the copy, after an Alt copy)
  bool alt = false;      // Alt was held at the press: the move drags a copy
  bool begun = false;    // the pointer has moved: the snapshot is taken, the piece follows
};

struct ResizeGesture {
  EditorSelection sel;
  std::string_view handle; // id of the handle being dragged
  EditorRect start;        // the piece's box at the press
  Vec2 press;              // snapped press point; the edges move by the pointer's offset
  bool begun = false;      // the pointer has moved: the snapshot is taken
};

// One step of the history: the arena and the library id it had.
struct EditorSnapshot {
  ArenaDef def;
  std::optional<std::string> id;
  bool operator==(const EditorSnapshot&) const = default;
};

// Where arena text comes from; each has its own status notes.
enum class ArenaSource : std::uint8_t { Paste, Import, Link };

class LevelEditor {
public:
  LevelEditor();

  // ---- loading and output -------------------------------------------------------------------
  // Records an undo step, replaces the arena with a normalised copy under `mapId` and resets the
  // editing state (no selection, not dirty, no gesture, wave 0); notes "Loaded " and the name.
  // One Undo brings back the arena that was open, with its id.
  void load(const ArenaDef& arena, std::optional<std::string> mapId);
  // The normalised arena: what a match from the designer plays and what a save stores.
  ArenaDef exportArena() const;
  // The arena text of the export, for the clipboard.
  std::string toClipboard() const;
  // Reads arena text (at most MaxPasteBytes); on success records an undo step and replaces the
  // arena as a new map (no id, no selection, no gesture, wave 0). Notes what happened in the
  // source's words; on any failure nothing else changes.
  bool takeArenaText(std::string_view text, ArenaSource source);
  bool fromClipboard(std::string_view text) { return takeArenaText(text, ArenaSource::Paste); }
  void note(std::string_view text);

  // ---- arena-wide settings (no undo step; all but setWave mark the arena dirty) ------------
  void setName(std::string_view text);
  void cycleBg(int step);
  void cycleTheme(int step);
  void toggleWrap();
  // The integer part of n clamped to 0..2; empty waves are appended until it exists.
  void setWave(double n);

  // ---- choices of the panel (no effect on the arena) ----------------------------------------
  void setTool(std::string_view id);        // unknown ids are ignored
  void setSpawnSlot(int slot);              // clamped to 0..3
  void setEnemyKind(std::string_view kind); // one of EnemyKinds, else ignored

  // ---- edits (one undo step each, before the change; each marks the arena dirty) -----------
  void newBlank();
  void fillFloor();
  void mirrorX();
  void duplicateSel();
  void setPlatKind(std::string_view kind); // "brick", "wood" or "ice"
  void setTrap(std::string_view trap);     // "crack" or "nova"; anything else clears
  void nudge(int dx, int dy);              // grid steps
  void removeSel();
  void undoOnce();
  void redoOnce();
  void pushUndo();

  // ---- queries ------------------------------------------------------------------------------
  std::vector<std::string> issues() const;
  EditorStats stats() const;
  std::optional<EditorRect> box(const EditorSelection& sel) const;
  std::optional<EditorSelection> hit(double x, double y) const;
  // The selection's handle at a point: within HandleReach on both axes, or, outside the box,
  // the nearest within `handleReach` (the touch-sized reach of the latest view).
  std::optional<std::string_view> handleAt(double x, double y) const;
  Vec2 world(double x, double y, const EditorView& view) const;
  double snap(double value) const;
  // The wave being edited, or null while it does not exist yet.
  const Wave* currentWave() const;

  // ---- view and input -----------------------------------------------------------------------
  // The canvas's view with the arena fitted into `area` (the part of the canvas the panel
  // leaves free, CSS pixels from the canvas's corner), or the canvas's own view without one.
  EditorView fitView(const ViewTransform& canvas) const;
  // One displayed frame: replays and clears `pointer`; `dt` is the frame's time in seconds (it
  // counts the status note down); `textFocus` says that a text field of the page has the keys.
  void tick(const KeySet& keys, const EditorView& view, double dt, bool textFocus);
  // Buttons and keys pressed before the designer opens give no press: what was recorded goes.
  void swallowButtons();
  // A key went down or up: `held` is every key held right after. The next tick reads the
  // shortcuts from each such state in turn before the keys as they are then, so a chord is a
  // press whatever the frames it falls across (tapped inside one, or begun in one and let go
  // before the next).
  void keysChanged(const KeySet& held);

  // ---- state (read by the renderer and the panel; change it through the operations) --------
  ArenaDef def;                            // the arena being edited
  std::optional<std::string> id;           // library id it was loaded from or saved as
  Tool tool = Tool::Brick;                 // current tool
  int spawnSlot = 0;                       // slot the Spawn tool places, 0..3
  std::string_view enemyKind = "slime";    // kind the Enemy tool stamps (an EnemyKinds entry)
  int wave = 0;                            // wave being edited, 0..2
  std::optional<EditorSelection> selected; // the selection
  std::optional<EditorSelection> hovered;  // the piece under the pointer
  bool dirty = false;                      // changes not yet saved
  bool snapOn = true;                      // pointer snapping; nothing switches it off
  double grid = EditorGrid;                // grid step, units; nothing changes it
  bool showGrid = true;                    // draw the grid lines
  bool mirror = false;                     // mirror drawing about x = 480
  Vec2 hover;                              // snapped pointer position
  std::optional<EditorRect> drawing;       // rectangle being dragged out
  std::optional<Vec2> anchor;              // where that drag began
  std::optional<MoveGesture> moving;       // move in progress
  std::optional<ResizeGesture> resizing;   // resize in progress
  std::string status;                      // text of the status note
  double statusT = 0;                      // seconds the note still shows
  // Snapshots, oldest first. Copies of the record: a copy shares nothing with `def`.
  std::vector<EditorSnapshot> undo, redo;
  bool wasDown = false, wasRight = false; // buttons held, as the replayed events left them
  std::uint32_t flags = 0;                // shortcuts held down (bit per shortcut)
  bool shortcutsAct = true;               // false while a text field has the keys
  PointerTrail pointer;                   // the pointer's events since the last tick
  std::vector<KeySet> keyStates;          // the keys held after each change since the last tick
  std::optional<EditorRect> area;         // free part of the canvas, CSS pixels; none: all
  EditorView lastView;                    // the view of the latest tick
  double handleReach = HandleReach;       // units a handle reaches outside its piece
  double handleBox = HandleBoxUnits;      // units of a drawn handle's square
  // Counts the arenas opened (load, new, paste, import, link): tells whether the arena open
  // now is still the one that was open at some earlier moment.
  std::uint32_t generation = 0;

private:
  void pointerEvent(const PointerEvent& event, bool shift, bool alt);
  void pressStep(Vec2 p, Vec2 exact, bool alt);
  void dragStep(Vec2 p, bool shift);
  void releaseStep();
  void beginMove();
  void runShortcuts(const KeySet& keys);
  bool shortcutEdge(int bit, bool held);
  void applyMove(const EditorSelection& sel, Vec2 corner);
  // The box a resize gives at the snapped point p: the dragged edges move by the pointer's
  // snapped offset from the press (a piece keeps an off-grid size until the pointer moves).
  EditorRect resizedBox(const ResizeGesture& gesture, Vec2 p) const;
  void setBox(const EditorSelection& sel, const EditorRect& box);
  // Appends the drawn piece with the tool's minimum sizes; returns its rectangle as placed.
  EditorRect commit(const EditorRect& rect);
  // No selection and no move or resize: after any change that removes pieces or replaces
  // the arena, nothing may keep pointing into it.
  void dropSelection();
  Wave& ensureWave(int n);
  Wave* waveAt(int n);
  const Wave* waveAt(int n) const;
  std::optional<SpawnPoint> spawnOf(int slot) const;
  void setSpawn(int slot, SpawnPoint point);
  bool validSelection(const EditorSelection& sel) const;
};

} // namespace belvane
