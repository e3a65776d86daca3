/*
 * Turns key states and pointer events into edits of one arena, held in `def` beside its undo and
 * redo stacks. A tick runs the queued key states through runShortcuts first, then hands the
 * pointer events to pointerEvent, which splits a left-button gesture into pressStep, dragStep and
 * releaseStep. Between those steps the gesture lives in `drawing`, `moving` or `resizing`.
 * Selections are indices into the arena's lists, so they are checked with validSelection and
 * dropped when an edit makes them stale. Piece edits call pushUndo before touching `def`, because
 * it copies the state as it stands.
 */
#include "game/editor/level_editor.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

// Keyboard shortcuts, one bit each in `flags` while their keys are held.
enum Shortcut : int {
  // The values are bit positions for shortcutEdge: 0 to 14 for the named shortcuts and 15 to 22
  // for the eight tools, which fits the 32-bit mask.
  CutUndo,
  CutRedo,
  CutDuplicate,
  CutRemove,
  CutGrid,
  CutMirrorDraw,
  CutFlip,
  CutSlotPrev,
  CutSlotNext,
  CutWavePrev,
  CutWaveNext,
  CutLeft,
  CutRight,
  CutUp,
  CutDown,
  // Must stay last, because the seven values after it are used without names.
  CutTool1, // .. CutTool1 + 7
};

// The order ties each key to the ToolPalette entry of the same index, so Digit1 picks the first
// tool.
constexpr std::array<std::string_view, 8> DigitKeys{"Digit1", "Digit2", "Digit3", "Digit4",
                                                    "Digit5", "Digit6", "Digit7", "Digit8"};

bool held(const KeySet& keys, std::string_view code) {
  return keys.find(code) != keys.end();
}

// The edges count as inside, so a point on the line between two touching boxes is in both.
bool inside(const EditorRect& r, double x, double y) {
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// The remainder of a negative number is negative in C++, hence the second step: for -1 and n = 8
// it goes -1, then 7, then 7.
int wrapMod(long long value, int n) {
  return int(((value % n) + n) % n);
}

// Whether a mirror copy of a box at x, w wide, would overlap the box itself: a piece, spawn or
// enemy on the mirror axis is not doubled.
bool mirrorFallsOnItself(double x, double w) {
  // The mirrored left edge is ArenaW - x - w, and two boxes of equal width overlap when their left
  // edges are less than w apart. Boxes that only touch are exactly w apart and still get their
  // copy.
  return std::abs((ArenaW - x - w) - x) < w;
}

// CSS pixels per arena unit of a view.
double cssPerUnit(const EditorView& v) {
  // The ratio is canvas pixels per CSS pixel: a canvas 1600 wide shown at 800 gives 2, and a scale
  // of 1 then yields 0.5. Sizes and scales that are not positive count as 1, so callers can divide
  // by the result.
  const double ratio = (v.cw > 0 ? v.cw : 1) / (v.dw > 0 ? v.dw : 1);
  const double scale = v.scale > 0 ? v.scale : 1;
  return scale / ratio;
}

bool isDrawingTool(Tool tool) {
  return tool == Tool::Brick || tool == Tool::Wood || tool == Tool::Ice || tool == Tool::Pit;
}

const MoveLimits& limitsOf(PieceKind kind) {
  switch (kind) {
  case PieceKind::Plat:
    return PlatformMove;
  case PieceKind::Pit:
    return PitMove;
  default:
    return MarkerMove;
  }
}

// A piece's corner moved to (x, y) within its kind's limits, widened to take in `from` (its
// corner when the move began), so a piece placed beyond them never jumps when moved.
Vec2 limitedMove(PieceKind kind, double x, double y, Vec2 from) {
  // With a lower limit of 0 and a start at -30, x may go back to -30 but no further out. Widening
  // by `from` also keeps each lower bound at or below its upper one, which std::clamp requires.
  const MoveLimits& lim = limitsOf(kind);
  return {std::clamp(x, std::min(lim.minX, from.x), std::max(lim.maxX, from.x)),
          std::clamp(y, std::min(lim.minY, from.y), std::max(lim.maxY, from.y))};
}

} // namespace

std::string_view toolId(Tool tool) {
  for (const ToolEntry& e : ToolPalette) {
    if (e.tool == tool) return e.id;
  }
  return "select";
}

std::optional<Tool> parseTool(std::string_view id) {
  for (const ToolEntry& e : ToolPalette) {
    if (e.id == id) return e.tool;
  }
  return std::nullopt;
}

std::string_view pieceKindId(PieceKind kind) {
  switch (kind) {
  case PieceKind::Plat:
    return "plat";
  case PieceKind::Pit:
    return "pit";
  case PieceKind::Spawn:
    return "spawn";
  case PieceKind::Enemy:
    return "enemy";
  }
  return "plat";
}

// The ids are built from compass letters that resizedBox searches for one by one, so "ne" drags
// both the top and the right edge. The order matters too: handleAt takes the first match in its
// close pass.
std::array<EditorHandle, 8> handles(const EditorRect& b) {
  const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  const double r = b.x + b.w, bottom = b.y + b.h;
  return {{{"nw", b.x, b.y},
           {"n", cx, b.y},
           {"ne", r, b.y},
           {"e", r, cy},
           {"se", r, bottom},
           {"s", cx, bottom},
           {"sw", b.x, bottom},
           {"w", b.x, cy}}};
}

LevelEditor::LevelEditor() : def(blankArena()) {}

// ---- loading and output ---------------------------------------------------------------------

void LevelEditor::load(const ArenaDef& arena, std::optional<std::string> mapId) {
  // The trip through JSON gives the editor the arena in its normalized form. If normalizing fails,
  // a plain copy is used instead.
  std::optional<ArenaDef> normal = normalizeArena(arenaToJson(cloneArena(arena)));
  // Recorded while `def` and `id` still belong to the old arena, so one undo brings both back.
  pushUndo();
  def = normal ? std::move(*normal) : cloneArena(arena);
  id = std::move(mapId);
  ++generation;
  dropSelection();
  drawing.reset();
  anchor.reset();
  // Has to come after pushUndo, which marks the arena dirty.
  dirty = false;
  wave = 0;
  std::string text = "Loaded ";
  text += def.name;
  note(text);
}

ArenaDef LevelEditor::exportArena() const {
  std::optional<ArenaDef> normal = normalizeArena(arenaToJson(def));
  return normal ? std::move(*normal) : def;
}

std::string LevelEditor::toClipboard() const {
  return arenaText(exportArena());
}

bool LevelEditor::takeArenaText(std::string_view text, ArenaSource source) {
  // The size bound keeps hostile text from filling memory through the undo history.
  std::optional<ArenaDef> taken;
  // Oversized text skips parsing and ends like unreadable text, with a note and the arena
  // untouched. Text of exactly MaxPasteBytes is still parsed.
  if (text.size() <= MaxPasteBytes) taken = parseArenaText(text);
  if (!taken) {
    switch (source) {
    case ArenaSource::Paste:
      note("Paste failed");
      break;
    case ArenaSource::Import:
      note("Import failed — not an arena file");
      break;
    case ArenaSource::Link:
      note("Share link unreadable — nothing changed");
      break;
    }
    return false;
  }
  pushUndo();
  def = std::move(*taken);
  // Arena text comes in without a map id, so saving it makes a new entry instead of overwriting
  // the map that was open. Unlike load, this leaves `dirty` set by pushUndo.
  id.reset();
  ++generation;
  dropSelection();
  drawing.reset();
  anchor.reset();
  wave = 0;
  switch (source) {
  case ArenaSource::Paste:
    note("Pasted arena");
    break;
  case ArenaSource::Import:
    note("Imported " + def.name);
    break;
  case ArenaSource::Link:
    note("Opened " + def.name);
    break;
  }
  return true;
}

void LevelEditor::note(std::string_view text) {
  status.assign(text);
  // The note is drawn as canvas text, one line; names from outside may carry control bytes.
  for (char& c : status) {
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would
    // otherwise compare as negative and be blanked.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  statusT = StatusSeconds;
}

// ---- arena-wide settings --------------------------------------------------------------------

void LevelEditor::setName(std::string_view text) {
  // The arena-wide settings mark the arena dirty but add no undo step of their own. They are part
  // of `def`, so the snapshots taken by pushUndo still include them.
  def.name = cutArenaName(text);
  dirty = true;
}

void LevelEditor::cycleBg(int step) {
  const auto found = std::find(BackgroundCycle.begin(), BackgroundCycle.end(), def.bg);
  // A background that is not in the cycle counts as the first, so a step of 1 leads to the second.
  const long long at = found == BackgroundCycle.end() ? 0 : found - BackgroundCycle.begin();
  def.bg = BackgroundCycle[std::size_t(wrapMod(at + step, int(BackgroundCycle.size())))];
  dirty = true;
}

void LevelEditor::cycleTheme(int step) {
  // Widened before the addition so that a large step cannot overflow int.
  def.theme = wrapMod(static_cast<long long>(def.theme) + step, int(FloorThemes.size()));
  // Platforms carry their own theme, so they have to be changed along with the arena's.
  for (PlatformDef& p : def.platforms) p.theme = def.theme;
  dirty = true;
}

void LevelEditor::toggleWrap() {
  def.wrapY = !def.wrapY;
  dirty = true;
}

void LevelEditor::setWave(double n) {
  // The comparison is false for NaN, which therefore gives wave 0 like a negative number. The cap
  // comes before the conversion to int, which is undefined for values out of range: 2.7 gives 2,
  // and infinity gives MaxWaves - 1.
  const double whole = n >= 0 ? std::trunc(std::min(n, double(MaxWaves - 1))) : 0;
  wave = int(whole);
  ensureWave(wave);
  // An enemy selection is an index into the current wave and would now point at another wave's
  // enemy.
  dropSelection();
}

void LevelEditor::setTool(std::string_view toolName) {
  if (const std::optional<Tool> t = parseTool(toolName)) tool = *t;
}

void LevelEditor::setSpawnSlot(int slot) {
  spawnSlot = std::clamp(slot, 0, 3);
}

void LevelEditor::setEnemyKind(std::string_view kind) {
  // Takes the list's own entry and not the argument, so nothing here keeps hold of the caller's
  // text. An unknown kind leaves the choice as it was.
  for (std::string_view k : EnemyKinds) {
    if (k == kind) enemyKind = k;
  }
}

// ---- edits ----------------------------------------------------------------------------------

void LevelEditor::pushUndo() {
  undo.push_back({def, id});
  if (undo.size() > UndoDepth) undo.erase(undo.begin(), undo.end() - UndoDepth);
  redo.clear();
  dirty = true;
}

void LevelEditor::newBlank() {
  pushUndo();
  def = blankArena();
  id.reset();
  ++generation;
  dropSelection();
  drawing.reset();
  anchor.reset();
  wave = 0;
  dirty = true;
  note("New arena");
}

void LevelEditor::fillFloor() {
  pushUndo();
  // The test is on the top edge, so a platform that starts above FloorClearY stays even if it
  // reaches below it.
  std::erase_if(def.platforms, [](const PlatformDef& p) { return p.y >= FloorClearY; });
  def.platforms.push_back(makePlatform(0, FloorY, ArenaW, FloorH, false, def.theme, "brick"));
  dropSelection();
  note("Floor filled");
}

// Each left edge becomes ArenaW - x - width: in an arena 1000 wide, a piece at 100 that is 200
// wide goes to 700. All waves are flipped, not just the current one. No list changes its length or
// order, so the selection stays valid.
void LevelEditor::mirrorX() {
  pushUndo();
  for (PlatformDef& p : def.platforms) p.x = ArenaW - p.x - p.w;
  for (PitDef& p : def.pits) p.x = ArenaW - p.x - p.w;
  for (int slot = 0; slot < 4; ++slot) {
    if (std::optional<SpawnPoint> s = spawnOf(slot)) {
      setSpawn(slot, {ArenaW - s->x - SpawnBoxW, s->y});
    }
  }
  for (Wave& w : def.waves) {
    for (WaveSpawn& e : w) e.x = ArenaW - e.x - StampSize;
  }
  note("Mirrored");
}

// Leaves the copy selected, which beginMove relies on when an Alt-drag moves the copy. It must not
// call dropSelection, since that would reset the gesture beginMove is working on.
void LevelEditor::duplicateSel() {
  if (!selected || !validSelection(*selected)) return;
  const EditorSelection sel = *selected;
  switch (sel.t) {
  case PieceKind::Plat: {
    PlatformDef copy = def.platforms[std::size_t(sel.i)];
    pushUndo();
    copy.x += DuplicateOffset;
    copy.y += DuplicateOffset;
    def.platforms.push_back(std::move(copy));
    selected = EditorSelection{PieceKind::Plat, int(def.platforms.size()) - 1};
    break;
  }
  case PieceKind::Pit: {
    PitDef copy = def.pits[std::size_t(sel.i)];
    pushUndo();
    copy.x += DuplicateOffset;
    copy.y += DuplicateOffset;
    def.pits.push_back(copy);
    selected = EditorSelection{PieceKind::Pit, int(def.pits.size()) - 1};
    break;
  }
  case PieceKind::Enemy: {
    // validSelection has already found this wave, so waveAt is not null here.
    WaveSpawn copy = (*waveAt(wave))[std::size_t(sel.i)];
    pushUndo();
    copy.x += DuplicateOffset;
    copy.y += DuplicateOffset;
    Wave& w = *waveAt(wave);
    w.push_back(std::move(copy));
    selected = EditorSelection{PieceKind::Enemy, int(w.size()) - 1};
    break;
  }
  case PieceKind::Spawn:
    return; // each slot has one spawn point
  }
  note("Duplicated");
}

void LevelEditor::setPlatKind(std::string_view kind) {
  if (!selected || selected->t != PieceKind::Plat || !validSelection(*selected)) return;
  // Checked before pushUndo, so an unknown kind leaves no empty undo step behind.
  if (kind != "brick" && kind != "wood" && kind != "ice") return;
  pushUndo();
  PlatformDef& p = def.platforms[std::size_t(selected->i)];
  p.kind = std::string(kind);
  // Only brick is solid. Wood and ice take the ledge height, and a platform turned back into brick
  // keeps that height.
  p.oneWay = kind != "brick";
  if (p.oneWay) p.h = LedgeHeight;
  note(kind);
}

void LevelEditor::setTrap(std::string_view trap) {
  if (!selected || selected->t != PieceKind::Plat || !validSelection(*selected)) return;
  pushUndo();
  PlatformDef& p = def.platforms[std::size_t(selected->i)];
  // Text other than these two names removes the trap.
  if (trap == "crack" || trap == "nova") {
    p.trap = std::string(trap);
    std::string text = "Trap: ";
    text += trap;
    note(text);
  } else {
    p.trap.reset();
    note("Trap off");
  }
}

// The steps are counted in grid cells even when snapping is off. The piece moves by an offset and
// is not pulled onto the grid: with a grid of 20, a step of -1 takes x from 105 to 85.
void LevelEditor::nudge(int dx, int dy) {
  if (!selected || !validSelection(*selected)) return;
  const EditorSelection sel = *selected;
  const EditorRect b = *box(sel);
  pushUndo();
  applyMove(sel, limitedMove(sel.t, b.x + dx * grid, b.y + dy * grid, {b.x, b.y}));
}

void LevelEditor::removeSel() {
  if (!selected) return;
  const EditorSelection sel = *selected;
  if (validSelection(sel) && sel.t != PieceKind::Spawn) {
    pushUndo();
    const auto at = std::ptrdiff_t(sel.i);
    if (sel.t == PieceKind::Plat) def.platforms.erase(def.platforms.begin() + at);
    if (sel.t == PieceKind::Pit) def.pits.erase(def.pits.begin() + at);
    if (sel.t == PieceKind::Enemy) waveAt(wave)->erase(waveAt(wave)->begin() + at);
  }
  // Erasing shifts the indices of later pieces, so the old index may now name a different one.
  dropSelection(); // a spawn point stays where it is
}

// The current state moves to the redo list and the last snapshot takes its place. This bypasses
// pushUndo, which would clear the redo list. The id travels with the arena, so undoing a load also
// returns to the former map's id.
void LevelEditor::undoOnce() {
  if (undo.empty()) return;
  redo.push_back({std::move(def), std::move(id)});
  def = std::move(undo.back().def);
  id = std::move(undo.back().id);
  undo.pop_back();
  dropSelection();
  dirty = true;
  note("Undo");
}

// The undo list needs no trimming here: entries only pass between the two lists, so together they
// never hold more than pushUndo allowed.
void LevelEditor::redoOnce() {
  if (redo.empty()) return;
  undo.push_back({std::move(def), std::move(id)});
  def = std::move(redo.back().def);
  id = std::move(redo.back().id);
  redo.pop_back();
  dropSelection();
  dirty = true;
  note("Redo");
}

// ---- queries --------------------------------------------------------------------------------

std::vector<std::string> LevelEditor::issues() const {
  std::vector<std::string> out;
  const EditorStats s = stats();
  if (def.platforms.empty()) out.emplace_back("No platforms");
  // An empty list has no solid platform either, so an arena without platforms gets both messages.
  const bool solid = std::any_of(def.platforms.begin(), def.platforms.end(),
                                 [](const PlatformDef& p) { return !p.oneWay; });
  if (!solid) out.emplace_back("No solid walls — fighters fall forever");
  if (s.enemies == 0) out.emplace_back("No enemies — Hunt will spawn a slime");
  // Exactly 80 platforms raise no message, and pits are not counted.
  if (s.plats > 80) out.emplace_back("Crowded — over 80 pieces");
  return out;
}

EditorStats LevelEditor::stats() const {
  EditorStats s;
  s.plats = int(def.platforms.size());
  s.pits = int(def.pits.size());
  for (const Wave& w : def.waves) s.enemies += int(w.size());
  // An arena with no wave list still counts as having one wave.
  s.waves = std::max(1, int(def.waves.size()));
  return s;
}

std::optional<EditorRect> LevelEditor::box(const EditorSelection& sel) const {
  // This check is what allows the dereferences of spawnOf and waveAt below. An enemy index is read
  // against the current wave.
  if (!validSelection(sel)) return std::nullopt;
  const auto i = std::size_t(sel.i);
  switch (sel.t) {
  case PieceKind::Plat: {
    const PlatformDef& p = def.platforms[i];
    return EditorRect{p.x, p.y, p.w, p.h};
  }
  case PieceKind::Pit: {
    const PitDef& p = def.pits[i];
    return EditorRect{p.x, p.y, p.w, p.h};
  }
  case PieceKind::Spawn: {
    const SpawnPoint s = *spawnOf(sel.i);
    return EditorRect{s.x, s.y, SpawnBoxW, SpawnBoxH};
  }
  case PieceKind::Enemy: {
    const WaveSpawn& e = (*waveAt(wave))[i];
    return EditorRect{e.x, e.y, StampSize, StampSize};
  }
  }
  return std::nullopt;
}

std::optional<EditorSelection> LevelEditor::hit(double x, double y) const {
  // Enemies are tried first, then spawn points, pits and platforms, so a small marker can be
  // picked in front of the platform behind it. Each list is searched from the end, which lets the
  // piece added last win.
  if (const Wave* w = currentWave()) {
    for (int i = int(w->size()) - 1; i >= 0; --i) {
      const WaveSpawn& e = (*w)[std::size_t(i)];
      if (inside({e.x, e.y, StampSize, StampSize}, x, y))
        return EditorSelection{PieceKind::Enemy, i};
    }
  }
  for (int slot = 3; slot >= 0; --slot) {
    const std::optional<SpawnPoint> s = spawnOf(slot);
    if (s && inside({s->x, s->y, SpawnBoxW, SpawnBoxH}, x, y)) {
      return EditorSelection{PieceKind::Spawn, slot};
    }
  }
  for (int i = int(def.pits.size()) - 1; i >= 0; --i) {
    const PitDef& p = def.pits[std::size_t(i)];
    if (inside({p.x, p.y, p.w, p.h}, x, y)) return EditorSelection{PieceKind::Pit, i};
  }
  for (int i = int(def.platforms.size()) - 1; i >= 0; --i) {
    const PlatformDef& p = def.platforms[std::size_t(i)];
    if (inside({p.x, p.y, p.w, p.h}, x, y)) return EditorSelection{PieceKind::Plat, i};
  }
  return std::nullopt;
}

std::optional<std::string_view> LevelEditor::handleAt(double x, double y) const {
  if (!selected) return std::nullopt;
  const std::optional<EditorRect> b = box(*selected);
  if (!b) return std::nullopt;
  const std::array<EditorHandle, 8> all = handles(*b);
  // This close pass also works inside the box, so handles can be grabbed from within. On a very
  // small box several may match, and the first in the order of handles wins.
  for (const EditorHandle& h : all) {
    if (std::abs(h.x - x) <= HandleReach && std::abs(h.y - y) <= HandleReach) return h.id;
  }
  // Inside the box a press moves the piece; outside it the handles reach as far as a finger.
  if (inside(*b, x, y)) return std::nullopt;
  std::optional<std::string_view> nearest;
  double best = 0;
  for (const EditorHandle& h : all) {
    // Reach is measured as a square around each handle, but the winner is the nearest in a
    // straight line. On a tie the earlier handle stays.
    if (std::max(std::abs(h.x - x), std::abs(h.y - y)) > handleReach) continue;
    const double d = std::hypot(h.x - x, h.y - y);
    if (!nearest || d < best) {
      best = d;
      nearest = h.id;
    }
  }
  return nearest;
}

double LevelEditor::snap(double value) const {
  if (!snapOn) return value;
  // Halves round upwards on both sides of zero: with a grid of 20, 29 gives 20, 30 gives 40 and
  // -30 gives -20.
  return std::floor(value / grid + 0.5) * grid;
}

Vec2 LevelEditor::world(double x, double y, const EditorView& view) const {
  const Vec2 p = view.toArena(x, y);
  return {snap(p.x), snap(p.y)};
}

const Wave* LevelEditor::currentWave() const {
  return waveAt(wave);
}

// ---- input ----------------------------------------------------------------------------------

EditorView LevelEditor::fitView(const ViewTransform& canvas) const {
  if (!area || area->w <= 0 || area->h <= 0) return canvas;
  // The area is given in CSS pixels while the view works in canvas pixels, so rx and ry convert
  // between them. Sizes that are not positive count as 1.
  const double rx = (canvas.cw > 0 ? canvas.cw : 1) / (canvas.dw > 0 ? canvas.dw : 1);
  const double ry = (canvas.ch > 0 ? canvas.ch : 1) / (canvas.dh > 0 ? canvas.dh : 1);
  const double w = area->w * rx, h = area->h * ry;
  EditorView v = canvas;
  // The smaller ratio keeps the whole arena in view, and the spare room is split evenly. If the
  // arena were 1000 by 1000, a space of 1600 by 1200 would give a scale of 1.2 and 200 pixels on
  // either side.
  v.scale = std::min(w / ArenaW, h / ArenaH);
  v.ox = area->x * rx + (w - ArenaW * v.scale) / 2;
  v.oy = area->y * ry + (h - ArenaH * v.scale) / 2;
  return v;
}

// Clearing the button flags makes a later release of a swallowed press do nothing. The shortcut
// `flags` are left alone, so a key that is still held does not fire again.
void LevelEditor::swallowButtons() {
  pointer.clear();
  keyStates.clear();
  wasDown = false;
  wasRight = false;
}

void LevelEditor::keysChanged(const KeySet& held) {
  // Keys change a few times a frame at most; a page that stops ticking keeps the latest ones.
  if (keyStates.size() >= MaxKeyStates) keyStates.erase(keyStates.begin());
  // Queued so that a key pressed and let go between two ticks still counts as a press.
  keyStates.push_back(held);
}

void LevelEditor::tick(const KeySet& keys, const EditorView& v, double dt, bool textFocus) {
  // Stored first, because pointerEvent converts positions with this view.
  lastView = v;
  const double px = cssPerUnit(v);
  // Dividing by px turns CSS pixels into arena units: at 0.5 pixels per unit, 20 pixels are 40
  // units. The handles thus keep a usable size on screen when the arena is shown small.
  handleReach = std::max(HandleReach, HandleTouchReachPx / px);
  handleBox = std::max(HandleBoxUnits, HandleBoxPx / px);
  if (statusT > 0) statusT = std::max(0.0, statusT - dt);

  // Every state the keys went through since the last tick, then the keys as they are now (a tick
  // without key changes allocates nothing). While a text field has the keys the shortcuts still
  // follow them, acting on nothing: a chord let go in the field is up again for the arena, so
  // its next press there is a press.
  shortcutsAct = !textFocus;
  for (const KeySet& state : keyStates) runShortcuts(state);
  keyStates.clear();
  // Keys run before the pointer events, so a tool chosen in this tick already applies to a press
  // in the same tick.
  runShortcuts(keys);
  const bool shift = held(keys, "ShiftLeft") || held(keys, "ShiftRight");
  const bool alt = held(keys, "AltLeft") || held(keys, "AltRight");
  for (const PointerEvent& e : pointer.events()) pointerEvent(e, shift, alt);
  pointer.clear();

  // After this tick's edits, so the hover outline never names a piece that just went away.
  const Vec2 at = v.toArena(pointer.x(), pointer.y());
  // The hover point is snapped like a placed piece, while the hit test uses the exact position.
  hover = {snap(at.x), snap(at.y)};
  hovered = hit(at.x, at.y);
}

void LevelEditor::pointerEvent(const PointerEvent& e, bool shift, bool alt) {
  // The exact point decides which piece or handle is under the pointer; the snapped one decides
  // where things are placed.
  const Vec2 exact = lastView.toArena(e.x, e.y);
  const Vec2 p{snap(exact.x), snap(exact.y)};
  switch (e.kind) {
  case PointerEvent::Kind::Down:
    if (e.button == 0 && !wasDown) {
      wasDown = true;
      pressStep(p, exact, alt);
    } else if (e.button == 2 && !wasRight) {
      wasRight = true;
      if (const std::optional<EditorSelection> piece = hit(exact.x, exact.y)) {
        // removeSel works on the selection, so the piece has to be selected first. A spawn point
        // is only deselected, and a click on empty ground leaves the selection as it was.
        selected = piece;
        removeSel(); // right-click erases with every tool
      }
    }
    return;
  case PointerEvent::Kind::Move:
    if (wasDown) dragStep(p, shift);
    return;
  case PointerEvent::Kind::Up:
    // The buttons mask also ends the gesture when the event names another button but the left one
    // is no longer held.
    if (wasDown && (e.button == 0 || (e.buttons & 1) == 0)) {
      wasDown = false;
      // The release position counts as a last drag, so the gesture ends there even if no move
      // event came before it.
      dragStep(p, shift);
      releaseStep();
    }
    if (wasRight && (e.button == 2 || (e.buttons & 2) == 0)) wasRight = false;
    return;
  }
}

// True once per press: down, down, up, down gives true, false, false, true. The flag is updated
// even while shortcutsAct is false, so a key held since then does not fire when shortcuts act
// again.
bool LevelEditor::shortcutEdge(int bit, bool down) {
  const std::uint32_t mask = std::uint32_t(1) << bit;
  if (!down) {
    flags &= ~mask;
    return false;
  }
  if (flags & mask) return false;
  flags |= mask;
  return shortcutsAct;
}

void LevelEditor::runShortcuts(const KeySet& keys) {
  const bool ctrl = held(keys, "ControlLeft") || held(keys, "MetaLeft");
  const bool shift = held(keys, "ShiftLeft") || held(keys, "ShiftRight");
  const bool z = held(keys, "KeyZ");
  // Shift is excluded because Ctrl+Shift+Z means redo.
  if (shortcutEdge(CutUndo, ctrl && z && !shift)) undoOnce();
  if (shortcutEdge(CutRedo, ctrl && (held(keys, "KeyY") || (z && shift)))) redoOnce();
  if (shortcutEdge(CutDuplicate, ctrl && held(keys, "KeyD"))) duplicateSel();
  // shortcutEdge stands before the test of `selected` so that its flag follows the key even with
  // nothing selected. Otherwise a held key could fire as soon as a piece is selected.
  if (shortcutEdge(CutRemove, held(keys, "Delete") || held(keys, "Backspace")) && selected) {
    removeSel();
  }
  if (shortcutEdge(CutGrid, held(keys, "KeyG"))) showGrid = !showGrid;
  if (shortcutEdge(CutMirrorDraw, !ctrl && held(keys, "KeyX"))) {
    mirror = !mirror;
    note(mirror ? "Mirror on" : "Mirror off");
  }
  if (shortcutEdge(CutFlip, ctrl && held(keys, "KeyM"))) mirrorX();
  for (std::size_t i = 0; i < DigitKeys.size(); ++i) {
    if (shortcutEdge(CutTool1 + int(i), held(keys, DigitKeys[i]))) tool = ToolPalette[i].tool;
  }
  if (shortcutEdge(CutSlotPrev, held(keys, "BracketLeft") || held(keys, "Minus"))) {
    // Adding 3 modulo 4 steps back by one without going negative: slot 0 leads to slot 3.
    spawnSlot = (spawnSlot + 3) % 4;
  }
  if (shortcutEdge(CutSlotNext, held(keys, "BracketRight") || held(keys, "Equal"))) {
    spawnSlot = (spawnSlot + 1) % 4;
  }
  // setWave does the limiting, so stepping back from wave 0 stays there.
  if (shortcutEdge(CutWavePrev, held(keys, "Digit9") || held(keys, "Comma"))) setWave(wave - 1);
  if (shortcutEdge(CutWaveNext, held(keys, "Period"))) setWave(wave + 1);
  const int step = shift ? NudgeFast : 1;
  if (shortcutEdge(CutLeft, held(keys, "ArrowLeft"))) nudge(-step, 0);
  if (shortcutEdge(CutRight, held(keys, "ArrowRight"))) nudge(step, 0);
  if (shortcutEdge(CutUp, held(keys, "ArrowUp"))) nudge(0, -step);
  if (shortcutEdge(CutDown, held(keys, "ArrowDown"))) nudge(0, step);
}

void LevelEditor::pressStep(Vec2 p, Vec2 exact, bool alt) {
  switch (tool) {
  case Tool::Select:
  case Tool::Erase: {
    // Handles are tried before pieces, since they may lie over another piece. Only platforms and
    // pits can be resized.
    if (tool == Tool::Select && selected &&
        (selected->t == PieceKind::Plat || selected->t == PieceKind::Pit)) {
      if (const std::optional<std::string_view> handle = handleAt(exact.x, exact.y)) {
        resizing = ResizeGesture{*selected, *handle, *box(*selected), p};
        return;
      }
    }
    const std::optional<EditorSelection> picked = hit(exact.x, exact.y);
    if (tool == Tool::Erase) {
      if (picked) {
        selected = picked;
        removeSel();
      }
      return;
    }
    selected = picked;
    if (!picked) return;
    const EditorRect b = *box(*selected);
    // Keeps both the pointer's start and the piece's corner, so that dragStep can apply the offset
    // between them. No undo step is taken yet, as the press may turn out to be a plain selection.
    moving = MoveGesture{*selected, p.x, p.y, b.x, b.y, alt};
    return;
  }
  case Tool::Spawn: {
    pushUndo();
    const double x = std::clamp(p.x, MarkerMove.minX, MarkerMove.maxX);
    const double y = std::clamp(p.y, MarkerMove.minY, MarkerMove.maxY);
    setSpawn(spawnSlot, {x, y});
    if (mirror && !mirrorFallsOnItself(x, SpawnBoxW)) {
      // The exclusive or pairs slot 0 with 1 and slot 2 with 3. The mirrored point is worked out
      // from the limited x, so the pair stays symmetrical.
      setSpawn(spawnSlot ^ 1, {ArenaW - x - SpawnBoxW, y});
    }
    selected = EditorSelection{PieceKind::Spawn, spawnSlot};
    return;
  }
  case Tool::Enemy: {
    pushUndo();
    Wave& w = ensureWave(wave);
    w.push_back(WaveSpawn{std::string(enemyKind), p.x, p.y});
    if (mirror && !mirrorFallsOnItself(p.x, StampSize)) {
      w.push_back(WaveSpawn{std::string(enemyKind), ArenaW - p.x - StampSize, p.y});
    }
    // With mirroring on, the last enemy is the mirrored copy, and that one ends up selected.
    selected = EditorSelection{PieceKind::Enemy, int(w.size()) - 1};
    return;
  }
  case Tool::Brick:
  case Tool::Wood:
  case Tool::Ice:
  case Tool::Pit:
    // Only a preview, starting at one grid cell. The arena does not change until releaseStep.
    drawing = EditorRect{p.x, p.y, grid, grid};
    anchor = p;
    return;
  }
}

void LevelEditor::dragStep(Vec2 p, bool shift) {
  if (drawing && anchor) {
    Vec2 q = p;
    const Vec2 a = *anchor;
    if (shift) {
      const double dx = q.x - a.x, dy = q.y - a.y;
      const double d = std::max(std::abs(dx), std::abs(dy));
      // Shift makes the drawing square, using the longer side and keeping the direction: from (0,
      // 0) a drag to (60, -20) becomes (60, -60).
      q = {a.x + (dx < 0 ? -d : d), a.y + (dy < 0 ? -d : d)};
    }
    // Taking the smaller coordinate as the corner lets a piece be drawn in any direction from the
    // anchor.
    drawing = EditorRect{snap(std::min(a.x, q.x)), snap(std::min(a.y, q.y)),
                         std::max(grid, snap(std::abs(q.x - a.x))),
                         std::max(grid, snap(std::abs(q.y - a.y)))};
  } else if (moving) {
    // The offset is snapped, not the resulting position, so a piece off the grid keeps its
    // remainder: from 105, an offset of 40 leads to 145.
    double dx = snap(p.x - moving->ox);
    double dy = snap(p.y - moving->oy);
    if (shift) {
      if (std::abs(dx) > std::abs(dy)) {
        dy = 0;
      } else {
        dx = 0; // on a tie the horizontal offset goes
      }
    }
    if (!moving->begun) {
      // Nothing is recorded until the piece would really move.
      const Vec2 from{moving->sx, moving->sy};
      const Vec2 to = limitedMove(moving->sel.t, from.x + dx, from.y + dy, from);
      // Leaves `begun` false, so a click or a tiny drag adds no undo step and, with Alt, no copy.
      if (to.x == from.x && to.y == from.y) return;
      beginMove();
    }
    // Read again because beginMove may have switched the gesture to a copy with a different
    // corner. Each drag is computed from this start and not from the last position, so no error
    // builds up.
    const Vec2 from{moving->sx, moving->sy};
    applyMove(moving->sel, limitedMove(moving->sel.t, from.x + dx, from.y + dy, from));
  } else if (resizing && validSelection(resizing->sel)) {
    const EditorRect r = resizedBox(*resizing, p);
    if (!resizing->begun) {
      // Returning before pushUndo means that pressing a handle without changing the box adds no
      // undo step.
      if (r == resizing->start) return;
      pushUndo();
      resizing->begun = true;
    }
    setBox(resizing->sel, r);
  }
}

void LevelEditor::beginMove() {
  MoveGesture& g = *moving;
  g.begun = true;
  if (g.alt) {
    // The copy is selected and moved, not the piece it was copied from.
    selected = g.sel;
    // A spawn point cannot be duplicated, so the selection stays on it and the spawn point itself
    // is moved.
    duplicateSel();
    g.sel = *selected;
    const EditorRect b = *box(g.sel);
    g.sx = b.x;
    g.sy = b.y;
  }
  // After an Alt copy this is a second undo step: the first undo returns the copy to where it
  // appeared, and the next removes it.
  pushUndo();
}

void LevelEditor::releaseStep() {
  // One side of MinDrawn is enough, so long thin pieces are kept. The tool is checked again
  // because a shortcut may have changed it during the drag, in which case nothing is placed.
  if (drawing && isDrawingTool(tool) && (drawing->w >= MinDrawn || drawing->h >= MinDrawn)) {
    const EditorRect r = *drawing;
    // One step covers both the piece and its mirror copy, as commit records none itself.
    pushUndo();
    // The mirror copy is the mirror of the piece as placed, with its minimum sizes.
    const EditorRect placed = commit(r);
    if (mirror && !mirrorFallsOnItself(placed.x, placed.w)) {
      commit({ArenaW - placed.x - placed.w, placed.y, placed.w, placed.h});
    }
  }
  drawing.reset();
  anchor.reset();
  moving.reset();
  resizing.reset();
}

// Returns the box with the minimum sizes applied, which releaseStep needs for its mirror copy.
EditorRect LevelEditor::commit(const EditorRect& r) {
  if (tool == Tool::Pit) {
    const EditorRect placed{r.x, r.y, std::max(PitDrawMinW, r.w), std::max(PitDrawMinH, r.h)};
    def.pits.push_back({placed.x, placed.y, placed.w, placed.h});
    selected = EditorSelection{PieceKind::Pit, int(def.pits.size()) - 1};
    return placed;
  }
  const bool brick = tool == Tool::Brick;
  // Wood and ice take the ledge height however tall the drawing was; only brick keeps a drawn
  // height.
  const EditorRect placed{r.x, r.y, std::max(PlatformDrawMin, r.w),
                          brick ? std::max(PlatformDrawMin, r.h) : LedgeHeight};
  def.platforms.push_back(
      makePlatform(placed.x, placed.y, placed.w, placed.h, !brick, def.theme, toolId(tool)));
  selected = EditorSelection{PieceKind::Plat, int(def.platforms.size()) - 1};
  return placed;
}

// Neither limits the corner nor records an undo step: nudge and dragStep have done both by the
// time they call this.
void LevelEditor::applyMove(const EditorSelection& sel, Vec2 corner) {
  if (!validSelection(sel)) return;
  const double x = corner.x, y = corner.y;
  const auto i = std::size_t(sel.i);
  switch (sel.t) {
  case PieceKind::Plat:
    def.platforms[i].x = x;
    def.platforms[i].y = y;
    break;
  case PieceKind::Pit:
    def.pits[i].x = x;
    def.pits[i].y = y;
    break;
  case PieceKind::Spawn:
    setSpawn(sel.i, {x, y});
    break;
  case PieceKind::Enemy:
    (*waveAt(wave))[i].x = x;
    (*waveAt(wave))[i].y = y;
    break;
  }
  dirty = true;
}

EditorRect LevelEditor::resizedBox(const ResizeGesture& g, Vec2 p) const {
  const EditorRect& s = g.start;
  EditorRect r = s;
  // The dragged edges move by the pointer's snapped offset from the press, so a piece keeps its
  // own size until the pointer moves, also when that size is off the grid.
  const double dx = p.x - g.press.x, dy = p.y - g.press.y;
  const auto has = [&](char c) { return g.handle.find(c) != std::string_view::npos; };
  if (has('e')) r.w = std::max(ResizeMinW, s.w + dx);
  if (has('s')) r.h = std::max(ResizeMinH, s.h + dy);
  // The right edge stays fixed and the left one stops at the minimum width. For x 100, width 100
  // and a minimum of 20, an offset of 150 gives x 180 and width 20.
  if (has('w')) {
    const double right = s.x + s.w;
    r.x = std::min(s.x + dx, right - ResizeMinW);
    r.w = right - r.x;
  }
  // For a one-way platform the height found here is replaced below, so dragging its top edge
  // shifts the platform instead of stretching it.
  if (has('n')) {
    const double bottom = s.y + s.h;
    r.y = std::min(s.y + dy, bottom - ResizeMinH);
    r.h = bottom - r.y;
  }
  // A one-way platform keeps its ledge height; a pit takes the rectangle whole.
  if (g.sel.t == PieceKind::Plat && def.platforms[std::size_t(g.sel.i)].oneWay) r.h = LedgeHeight;
  return r;
}

// Expects an index that has already been checked and an undo step already taken, as dragStep does.
// Spawn points and enemies have fixed box sizes and are not handled.
void LevelEditor::setBox(const EditorSelection& sel, const EditorRect& r) {
  const auto i = std::size_t(sel.i);
  if (sel.t == PieceKind::Plat) {
    PlatformDef& pl = def.platforms[i];
    pl.x = r.x;
    pl.y = r.y;
    pl.w = r.w;
    pl.h = r.h;
  } else if (sel.t == PieceKind::Pit) {
    def.pits[i] = {r.x, r.y, r.w, r.h};
  }
  dirty = true;
}

// ---- helpers --------------------------------------------------------------------------------

void LevelEditor::dropSelection() {
  // The move and resize gestures hold the same kind of index as the selection, so they have to end
  // with it.
  selected.reset();
  moving.reset();
  resizing.reset();
}

// Asking for wave 2 of an empty list adds three waves. `n` must not be negative, which setWave
// ensures for `wave`. The reference holds only until the list of waves grows again.
Wave& LevelEditor::ensureWave(int n) {
  while (int(def.waves.size()) <= n) def.waves.emplace_back();
  return def.waves[std::size_t(n)];
}

// Null is a normal answer: an undo can bring back an arena with fewer waves while `wave` keeps its
// number.
Wave* LevelEditor::waveAt(int n) {
  return n >= 0 && n < int(def.waves.size()) ? &def.waves[std::size_t(n)] : nullptr;
}

const Wave* LevelEditor::waveAt(int n) const {
  return n >= 0 && n < int(def.waves.size()) ? &def.waves[std::size_t(n)] : nullptr;
}

// Slots count from 0 while the arena's fields count from 1, so slot 0 is p1 and slot 3 is p4.
std::optional<SpawnPoint> LevelEditor::spawnOf(int slot) const {
  switch (slot) {
  case 0:
    return def.p1;
  case 1:
    return def.p2;
  case 2:
    return def.p3;
  case 3:
    return def.p4;
  default:
    return std::nullopt;
  }
}

void LevelEditor::setSpawn(int slot, SpawnPoint point) {
  switch (slot) {
  case 0:
    def.p1 = point;
    break;
  case 1:
    def.p2 = point;
    break;
  case 2:
    def.p3 = point;
    break;
  case 3:
    def.p4 = point;
    break;
  default:
    break;
  }
}

// Checks only that the index exists, not that it still names the same piece. Edits that remove
// pieces must therefore drop the selection as well.
bool LevelEditor::validSelection(const EditorSelection& sel) const {
  if (sel.i < 0) return false;
  const auto i = std::size_t(sel.i);
  switch (sel.t) {
  case PieceKind::Plat:
    return i < def.platforms.size();
  case PieceKind::Pit:
    return i < def.pits.size();
  case PieceKind::Spawn:
    return spawnOf(sel.i).has_value();
  case PieceKind::Enemy: {
    const Wave* w = waveAt(wave);
    return w && i < w->size();
  }
  }
  return false;
}

} // namespace belvane
