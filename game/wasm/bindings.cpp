// Embind bindings: the page's only door into the game core. Keep calls coarse (a few per
// frame); each crossing costs far more than a native call. The page owns the canvas, audio,
// pictures and timers; `CoreShell` hands it the display list, sound events and HUD text.
#include "game/editor/designer_library.hpp"
#include "game/input/device_state.hpp"
#include "game/model/core_info.hpp"
#include "game/model/json.hpp"
#include "game/model/map_ids.hpp"
#include "game/model/rules.hpp"
#include "game/render/sheet_filters.hpp"
#include "game/shell/designer_json.hpp"
#include "game/shell/game_shell.hpp"
#include "game/shell/pad_rumble.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/wasm/page_storage.hpp"

#include <algorithm>
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace belvane {
namespace {

using emscripten::val;

// Joins two JavaScript numbers into one 64-bit seed, hi in the upper 32 bits and lo in the lower
// ones: hi 1 and lo 2 give 0x100000002. Two halves are needed because a double holds whole numbers
// exactly only up to 53 bits. Both must be non-negative and below 2^32: a larger lo would mix into
// the upper half, a larger hi would lose its top bits, and converting a negative double to an
// unsigned integer is undefined.
std::uint64_t seedOf(double hi, double lo) {
  return (std::uint64_t(hi) << 32) ^ std::uint64_t(lo);
}

// Declared ahead of the class because the inline bindKey and bindPadButton call it; the body
// follows the class.
std::string bindOutcomeJson(const BindOutcome& out);

// A text the page reads again only when it changed: each check compares the current text with
// the last one and counts a change, so the page keeps its parsed copy while the number stands.
class TextVersion {
public:
  // Starts from an empty text at version 0, so the texts "a", "a", "b", "a" answer 1, 1, 2, 3:
  // going back to an earlier text counts as a change too. What changes and reverts between two
  // checks goes unnoticed, which is harmless, as the page's copy still matches.
  int check(std::string text) {
    if (text != last_) {
      last_ = std::move(text);
      version_ += 1;
    }
    return version_;
  }

private:
  // The whole text is kept rather than a hash, so no change can be missed through a collision; the
  // price is one extra copy of the text.
  std::string last_;
  int version_ = 0;
};

// The shell with its storage and random sources, shaped for JavaScript.
class CoreShell {
public:
  // Two generators keep the shell's draws from shifting the simulation's sequence of chances. The
  // second is seeded with the halves swapped and a constant mixed in: with equal halves the swap
  // alone would give both the same seed, and so the same numbers. The lambdas capture this object,
  // so it must stay where it was built; a copied or moved one would still draw from the old
  // object's generators.
  CoreShell(val store, double seedHi, double seedLo)
      : storage_(std::move(store)), shellRandom_(seedOf(seedHi, seedLo)),
        simRandom_(seedOf(seedLo, seedHi) ^ 0x9e3779b97f4a7c15ull),
        shell_(
            storage_, [this] { return shellRandom_(); }, [this] { return simRandom_(); }) {}

  void init(double nowMs) { shell_.init(nowMs); }
  // Shuts down the shell but does not free this object: an Embind instance lives until the page
  // calls delete() on its handle, and that belongs after this call.
  void destroy() { shell_.destroy(); }
  void resize(double w, double h, double ratio) { shell_.resize(w, h, ratio); }
  void setMaxArenaScale(double scale) { shell_.setMaxArenaScale(scale); }
  // The page receives a new JavaScript array holding copies of the two numbers, so unlike the
  // display list it stays valid across later calls; it does not follow a later resize and has to
  // be fetched again.
  val backingSize() const {
    val size = val::array();
    size.call<void>("push", shell_.view().cw);
    size.call<void>("push", shell_.view().ch);
    return size;
  }
  void onHidden() { shell_.onHidden(); }

  // One animation frame: returns [steps, hudDue, resumed]. `drawn` false skips the drawing
  // (the hidden page's clock).
  val frame(double stampMs, bool reducedMotion, double pageSeconds, bool drawn) {
    // The page reads the report by position, so the order of the pushes below is part of the
    // interface. A new value belongs at the end; inserting or swapping one would shift what the
    // page takes for steps, hudDue and resumed.
    const FrameReport report = shell_.frame(stampMs, reducedMotion, pageSeconds, drawn);
    val out = val::array();
    out.call<void>("push", report.steps);
    out.call<void>("push", report.hudDue);
    out.call<void>("push", report.resumed);
    return out;
  }
  // A view of the display list; valid until the next call into the module.
  val displayList() const {
    // The result is a Float32Array laid directly over the module's memory, so no float is copied
    // however long the list is. In return the page must use it at once or copy it: refilling the
    // list can overwrite or move the buffer, and a growth of the module's memory detaches the
    // array altogether.
    const std::vector<float>& ops = shell_.displayList().buffer();
    return val(emscripten::typed_memory_view(ops.size(), ops.data()));
  }
  // Joins the whole table into one text so that it crosses in a single call, however many strings
  // there are; displayStringsVersion tells the page when the call is worth making.
  std::string displayStrings() const { return shell_.displayList().joinedStrings(); }
  // Counts the frames whose string table differs from the frame before; the page splits the
  // table anew only when this moves.
  int displayStringsVersion() {
    // The span only looks into the display list, so the strings are compared and copied here,
    // before anything can refill it.
    const std::span<const std::string> now = shell_.displayList().strings();
    // The form of std::equal with both end iterators compares the lengths first, so a table that
    // only grew or shrank counts as changed, and tables of different lengths are never read past
    // their end.
    if (!std::equal(now.begin(), now.end(), lastStrings_.begin(), lastStrings_.end())) {
      // Remembers the table just counted, so the next call compares with it: further calls without
      // a new table return the same number. The first table that is not empty moves the number
      // from 0 to 1.
      lastStrings_.assign(now.begin(), now.end());
      stringsVersion_ += 1;
    }
    return stringsVersion_;
  }
  int commandCount() const { return shell_.displayList().commandCount(); }
  // Pending sound events as "effect[:kind]" joined by spaces, drained.
  std::string drainSounds() {
    // A jump, a bolt shot and a win come out as "jump shoot:bolt win". The page splits on spaces
    // and then on the colon, so neither may occur inside an effect name or an arrow kind. Draining
    // empties the queue, so the text must be played from this one call; asking again before the
    // next step gives "".
    std::string out;
    shell_.sim().audio.drain([&](const SoundEvent& e) {
      if (!out.empty()) out += ' ';
      out += soundEffectId(e.effect);
      if (!e.kind.empty()) {
        out += ':';
        out += e.kind;
      }
    });
    return out;
  }
  // Pending rumbles as "pad:strong:weak:ms" joined by spaces, drained; none with "Pad rumble"
  // off.
  std::string drainRumble() {
    std::string out;
    // The setting is looked up at each drain, so switching it takes effect with the next call;
    // nothing in the simulation depends on it, which records its feel events either way.
    if (shell_.save().rumble) appendRumbles(out, shell_.sim(), shell_.sim().feel.pending());
    // Cleared even with the setting off. Otherwise the events would pile up unheard, and turning
    // rumble on in the middle of a match would play all the old ones at once.
    shell_.sim().feel.clear();
    return out;
  }
  std::string hudJson() const { return shell_.hudJson(); }
  // Any confirm, back, click or touch while the deciding kill plays again.
  void skipReplay() { shell_.skipReplay(); }

  // Recorded matches: the latest finished one as text, watching one, and its controls.
  std::string lastRecording() const { return shell_.lastRecording(); }
  std::string watch(std::string text) { return shell_.watch(text); }
  void watchCommand(std::string command, double value) { shell_.watchCommand(command, value); }
  std::string watchJson() const { return shell_.watchJson(); }

  // Operations of the screens.
  void play(std::string mode, bool resume, std::string mapId) {
    // An unknown mode name parses to nothing and the call is dropped before it reaches the shell,
    // leaving the game as it was. The page gets no answer about this, so its names must match
    // those of parseMode.
    const std::optional<Mode> m = parseMode(mode);
    if (!m) return;
    // The page sends an empty text when no map was chosen; it becomes nullopt here, so the shell
    // can tell "no choice" from an id.
    shell_.play(*m, resume, mapId.empty() ? std::nullopt : std::optional<std::string>(mapId));
  }
  void retry() { shell_.retry(); }
  void respawnHere() { shell_.respawnHere(); }
  void pause() { shell_.pause(); }
  void resume() { shell_.resume(); }
  void toMenu() { shell_.toMenu(); }
  void setScreen(std::string screen) {
    // As in play, a name that parseScreen does not know leaves the current screen in place.
    if (const std::optional<Screen> s = parseScreen(screen)) shell_.setScreen(*s);
  }
  void setKillGoal(int n) { shell_.setKillGoal(n); }
  // Online: empty arguments are absent ones; a kill goal of 0 is none.
  void hostOnline(std::string mapId, int killGoal) {
    // The empty values are turned into real optionals here, so the shell need not know the page's
    // convention. Negative kill goals count as none as well: 10 is passed on as 10, while 0 and -1
    // both become nullopt.
    shell_.hostOnline(mapId.empty() ? std::nullopt : std::optional<std::string>(mapId),
                      killGoal > 0 ? std::optional<int>(killGoal) : std::nullopt);
  }
  void joinOnline(std::string code) { shell_.joinOnline(code); }
  void startOnline() { shell_.startOnline(); }
  void closeNet() { shell_.closeNet(); }
  // The session's queued sends for the page's mesh ("" when none); the mesh's reports back.
  std::string netOut() { return shell_.takeNetOut(); }
  void netIn(std::string batch) { shell_.netIn(batch); }
  void setAiCount(int n) { shell_.setAiCount(n); }
  void setDifficulty(int n) { shell_.setDifficulty(n); }
  void setSetting(std::string key, bool value) { shell_.setSetting(key, value); }
  void setColourVision(std::string id) { shell_.setColourVision(id); }
  void setRule(std::string id, bool on) { shell_.setRule(id, on); }
  void setRulesAll(bool on) { shell_.setRulesAll(on); }
  // The controls screen. A binding answers what it did, as JSON text (see bindOutcomeJson).
  std::string bindKey(int player, int action, int cell, std::string code) {
    return bindOutcomeJson(shell_.bindKey(player, action, cell, code));
  }
  std::string bindPadButton(int action, int cell, int button) {
    return bindOutcomeJson(shell_.bindPadButton(action, cell, button));
  }
  void clearKey(int player, int action, int cell) { shell_.clearKey(player, action, cell); }
  void clearPadButton(int action, int cell) { shell_.clearPadButton(action, cell); }
  void resetControls() { shell_.resetControls(); }
  void setStickAims(bool on) { shell_.setStickAims(on); }
  void setTouchScreen(bool on) { shell_.input().setTouchScreen(on); }
  std::string infoJson() const;
  // Moves whenever `infoJson` would read differently.
  int infoVersion() { return infoVersion_.check(infoJson()); }
  std::string mapChoicesJson(std::string mode);

  // The designer: the shell's entries, then the panel's operations on the editor.
  void openEditor() { shell_.openEditor(); }
  void leaveEditor() { shell_.leaveEditor(); }
  void playCustom(std::string mode) {
    // An unknown mode name is ignored, so the designer stays open.
    if (const std::optional<Mode> m = parseMode(mode)) shell_.playCustom(*m);
  }
  void setTextFocus(bool focused) { shell_.setTextFocus(focused); }
  // The namespace has to be spelled out: inside the class the plain name finds this member, which
  // takes no argument, and hides the free function. The same holds for the two methods of this
  // kind below.
  std::string designerJson() const { return belvane::designerJson(shell_.editor()); }
  // Moves whenever `designerJson` would read differently.
  int designerVersion() { return designerVersion_.check(designerJson()); }
  std::string designerArenaJson() const { return belvane::designerArenaJson(shell_.editor()); }
  std::string designerListsJson() { return belvane::designerListsJson(shell_.storage()); }
  void editorTool(std::string id) { shell_.editor().setTool(id); }
  void editorWave(double n) { shell_.editor().setWave(n); }
  void editorSpawnSlot(int slot) { shell_.editor().setSpawnSlot(slot); }
  void editorEnemyKind(std::string kind) { shell_.editor().setEnemyKind(kind); }
  void editorMirror(bool on) { shell_.editor().mirror = on; }
  void editorShowGrid(bool on) { shell_.editor().showGrid = on; }
  void editorName(std::string text) { shell_.editor().setName(text); }
  void editorCycleBg(int step) { shell_.editor().cycleBg(step); }
  void editorCycleTheme(int step) { shell_.editor().cycleTheme(step); }
  void editorToggleWrap() { shell_.editor().toggleWrap(); }
  void editorUndo() { shell_.editor().undoOnce(); }
  void editorRedo() { shell_.editor().redoOnce(); }
  void editorNewBlank() { shell_.editor().newBlank(); }
  void editorFillFloor() { shell_.editor().fillFloor(); }
  void editorMirrorX() { shell_.editor().mirrorX(); }
  void editorDuplicate() { shell_.editor().duplicateSel(); }
  void editorPlatKind(std::string kind) { shell_.editor().setPlatKind(kind); }
  void editorTrap(std::string trap) { shell_.editor().setTrap(trap); }
  void editorNote(std::string text) { shell_.editor().note(text); }
  std::string editorToClipboard() const { return shell_.editor().toClipboard(); }
  bool editorFromClipboard(std::string text) { return shell_.editor().fromClipboard(text); }
  std::string editorSave(std::string nameField, double nowMs) {
    return shell_.saveDesign(nameField, nowMs);
  }
  // The deleted map stays in the bin until the next delete, so the panel's Undo can restore it.
  void editorDelete(std::string id) {
    // The assignment drops whatever the bin held before: delete A and then B, and the restore
    // brings back B, while A is out of its reach.
    binned_ = deleteDesign(shell_.editor(), shell_.storage(), id);
  }
  bool editorRestoreDeleted() {
    // An empty bin answers false: nothing was deleted yet, or the last delete was already taken
    // back.
    if (!binned_) return false;
    const bool restored = restoreDesign(shell_.editor(), shell_.storage(), *binned_);
    // Emptied only after the restore, which still reads the map from the bin, and emptied whether
    // or not it succeeded: a second Undo answers false instead of restoring the same map twice.
    binned_.reset();
    return restored;
  }
  // Arena text from a file ("import") or a share link ("link"); anything else is a paste.
  bool editorTakeText(std::string text, std::string source) {
    // The source only tells the editor where the text came from; the text itself is handed over
    // unchanged in all three cases.
    const ArenaSource from = source == "import" ? ArenaSource::Import
                             : source == "link" ? ArenaSource::Link
                                                : ArenaSource::Paste;
    return shell_.editor().takeArenaText(text, from);
  }
  // The part of the canvas the panel leaves for the arena, CSS pixels; a zero size clears it.
  void editorArea(double x, double y, double w, double h) {
    // Both sides must be positive, so a panel that leaves 300 by 0 clears the area just as 0 by 0
    // does. Negative sizes clear it too, and so does NaN, since every comparison with it is false.
    if (w > 0 && h > 0)
      shell_.editor().area = EditorRect{x, y, w, h};
    else
      shell_.editor().area.reset();
  }
  bool editorOpenMap(std::string id) {
    return openStoredMap(shell_.editor(), shell_.storage(), id);
  }
  bool editorOpenTemplate(std::string id) { return openTemplate(shell_.editor(), id); }

  // Raw devices.
  void keyDown(std::string code) { shell_.keyDown(code); }
  void keyUp(std::string code) { shell_.keyUp(code); }
  void releaseAll() { shell_.input().releaseAll(); }
  void pointerMove(double x, double y) { shell_.pointerMove(x, y); }
  void pointerDown(double x, double y, int button) { shell_.pointerDown(x, y, button); }
  void pointerUp(int button, int buttons) { shell_.pointerUp(button, buttons); }
  void setGamepads(val flat, int count) {
    // Converts the array in one bulk copy instead of one crossing per number, which matters for
    // something the page may send every frame. The entries should be numbers, as others are
    // coerced rather than rejected. Keeping the vector in a member leaves the values alive until
    // the next call.
    scratch_ = emscripten::convertJSArrayToNumberVector<double>(flat);
    shell_.input().setGamepads(scratch_, count);
  }
  void setPads(int count) { shell_.input().setPads(count); }
  // The on-screen controls' record, passed whole with its fields by name (see TouchState below).
  void setTouch(const TouchState& touch) { shell_.input().setTouch(touch); }

  // Automation.
  double getYaw() { return shell_.getYaw(); }
  double getSpeed() { return shell_.getSpeed(); }
  double getX() { return shell_.getX(); }
  double getY() { return shell_.getY(); }
  int getHp() { return shell_.getHp(); }
  void wound() { shell_.wound(); }
  void die() { shell_.die(); }
  void frag() { shell_.frag(); }
  void setPos(double x, double y) { shell_.setPos(x, y); }
  void setKeys(val codes) {
    // Here each code is read by a crossing of its own, plus one for the length. Strings cannot use
    // the bulk conversion of setGamepads, and an automation call with a few keys can bear the
    // cost. The entries must be JavaScript strings for the conversion to work.
    std::vector<std::string> list;
    const unsigned n = codes["length"].as<unsigned>();
    for (unsigned i = 0; i < n; ++i) list.push_back(codes[i].as<std::string>());
    shell_.input().setKeys(list);
  }
  void setSteer(double n) { shell_.input().setSteer(n); }
  std::string dump() { return shell_.dumpJson(); }

private:
  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The storage and both generators stand above the shell because it is given them in its
  // constructor, and they outlive it, so it can still reach them while it is being destroyed.
  PageStorage storage_;
  SeededRandom shellRandom_;
  SeededRandom simRandom_;
  GameShell shell_;
  std::vector<double> scratch_;
  // Filled by a delete and emptied by a restore. It lives only in memory, so reloading the page
  // ends the chance to undo.
  std::optional<BinnedMap> binned_;
  std::vector<std::string> lastStrings_; // the string table of the last version
  int stringsVersion_ = 0;
  // The two texts have separate counters, so an edit in the designer does not make the page read
  // the info text again, nor the other way round.
  TextVersion infoVersion_;
  TextVersion designerVersion_;
};

// {"kind": "ignored" | "bound" | "swapped", "swappedAction": index or -1, "taken": flag}
std::string bindOutcomeJson(const BindOutcome& out) {
  // Anything other than a swap or a plain binding reads as "ignored", so a kind added to
  // BindOutcome needs its own branch here before the page can tell it apart.
  const char* kind = out.kind == BindOutcome::Kind::Swapped ? "swapped"
                     : out.kind == BindOutcome::Kind::Bound ? "bound"
                                                            : "ignored";
  return dumpJson(Json{{"kind", kind}, {"swappedAction", out.swappedAction}, {"taken", out.taken}});
}

// One text for what the menus and settings show, taken from the shell and its save at the moment
// of the call. Each value put in here also drives infoVersion: one that changes every frame, such
// as a clock, would move the number every frame and make the page parse the text each time.
std::string CoreShell::infoJson() const {
  const SaveData& save = shell_.save();
  const Json info = {{"running", shell_.running()},
                     {"playMapId", shell_.playMapId()},
                     {"fromEditor", shell_.fromEditor()},
                     {"lastAiCount", save.lastAiCount},
                     {"lastKillGoal", save.lastKillGoal},
                     {"rules", rulesToJson(save.rules)},
                     {"settings",
                      {{"music", save.music},
                       {"sfx", save.sfx},
                       {"shake", save.shake},
                       {"rumble", save.rumble},
                       {"killReplay", save.killReplay}}},
                     {"canContinue", shell_.canContinue()},
                     {"controls", controlsToJson(save.controls)},
                     {"stickAims", shell_.input().stickAims()}};
  return dumpJson(info);
}

// The choices are gathered from storage anew at each call and nothing is kept between calls, so
// the page should ask when it opens the list and not on every frame.
std::string CoreShell::mapChoicesJson(std::string mode) {
  // Starts out as an array, so that a mode without maps gives the page an empty list it can loop
  // over like any other.
  Json rows = Json::array();
  for (const MapChoice& c : mapChoices(storage_, modeKind(mode))) {
    rows.push_back({{"id", c.id}, {"name", c.name}, {"group", c.group}, {"blurb", c.blurb}});
  }
  return dumpJson(rows);
}

} // namespace
} // namespace belvane

// Runs when the module is initialised, before the page can make its first CoreShell. The quoted
// names are what JavaScript sees: the compiler catches a wrong member pointer but not a wrong
// name, and a method added to the class stays invisible to the page until it is listed here.
// TouchState is registered as a value object, so setTouch receives a copy of the page's object;
// each listed field must be present on it, or the call throws.
EMSCRIPTEN_BINDINGS(belvane_core) {
  using namespace belvane;
  using emscripten::class_;
  // These two are plain functions of the module, so the page can call them without having made a
  // CoreShell.
  emscripten::function("coreInfo", &coreInfo);
  emscripten::function("sheetFilters", &knownSheetFiltersJson);
  // A JavaScript object with these fields, each under its member's own name.
  emscripten::value_object<TouchState>("TouchState")
      .field("moveX", &TouchState::moveX)
      .field("jump", &TouchState::jump)
      .field("shoot", &TouchState::shoot)
      .field("dodge", &TouchState::dodge)
      .field("drop", &TouchState::drop)
      .field("aimX", &TouchState::aimX)
      .field("aimY", &TouchState::aimY)
      .field("stickX", &TouchState::stickX)
      .field("stickY", &TouchState::stickY);
  // The constructor's types must follow those of CoreShell: the storage object arrives as a plain
  // JavaScript value, and the two seed halves as numbers.
  class_<CoreShell>("CoreShell")
      .constructor<emscripten::val, double, double>()
      .function("init", &CoreShell::init)
      .function("destroy", &CoreShell::destroy)
      .function("resize", &CoreShell::resize)
      .function("backingSize", &CoreShell::backingSize)
      .function("setMaxArenaScale", &CoreShell::setMaxArenaScale)
      .function("onHidden", &CoreShell::onHidden)
      .function("frame", &CoreShell::frame)
      .function("displayList", &CoreShell::displayList)
      .function("displayStrings", &CoreShell::displayStrings)
      .function("displayStringsVersion", &CoreShell::displayStringsVersion)
      .function("commandCount", &CoreShell::commandCount)
      .function("drainSounds", &CoreShell::drainSounds)
      .function("drainRumble", &CoreShell::drainRumble)
      .function("skipReplay", &CoreShell::skipReplay)
      .function("lastRecording", &CoreShell::lastRecording)
      .function("watch", &CoreShell::watch)
      .function("watchCommand", &CoreShell::watchCommand)
      .function("watchJson", &CoreShell::watchJson)
      .function("hudJson", &CoreShell::hudJson)
      .function("play", &CoreShell::play)
      .function("retry", &CoreShell::retry)
      .function("respawnHere", &CoreShell::respawnHere)
      .function("pause", &CoreShell::pause)
      .function("resume", &CoreShell::resume)
      .function("toMenu", &CoreShell::toMenu)
      .function("setScreen", &CoreShell::setScreen)
      .function("setKillGoal", &CoreShell::setKillGoal)
      .function("hostOnline", &CoreShell::hostOnline)
      .function("joinOnline", &CoreShell::joinOnline)
      .function("startOnline", &CoreShell::startOnline)
      .function("closeNet", &CoreShell::closeNet)
      .function("netOut", &CoreShell::netOut)
      .function("netIn", &CoreShell::netIn)
      .function("setAiCount", &CoreShell::setAiCount)
      .function("setDifficulty", &CoreShell::setDifficulty)
      .function("setSetting", &CoreShell::setSetting)
      .function("setColourVision", &CoreShell::setColourVision)
      .function("setRule", &CoreShell::setRule)
      .function("setRulesAll", &CoreShell::setRulesAll)
      .function("bindKey", &CoreShell::bindKey)
      .function("bindPadButton", &CoreShell::bindPadButton)
      .function("clearKey", &CoreShell::clearKey)
      .function("clearPadButton", &CoreShell::clearPadButton)
      .function("resetControls", &CoreShell::resetControls)
      .function("setStickAims", &CoreShell::setStickAims)
      .function("setTouchScreen", &CoreShell::setTouchScreen)
      .function("infoJson", &CoreShell::infoJson)
      .function("infoVersion", &CoreShell::infoVersion)
      .function("mapChoicesJson", &CoreShell::mapChoicesJson)
      .function("openEditor", &CoreShell::openEditor)
      .function("leaveEditor", &CoreShell::leaveEditor)
      .function("playCustom", &CoreShell::playCustom)
      .function("setTextFocus", &CoreShell::setTextFocus)
      .function("designerJson", &CoreShell::designerJson)
      .function("designerVersion", &CoreShell::designerVersion)
      .function("designerArenaJson", &CoreShell::designerArenaJson)
      .function("designerListsJson", &CoreShell::designerListsJson)
      .function("editorTool", &CoreShell::editorTool)
      .function("editorWave", &CoreShell::editorWave)
      .function("editorSpawnSlot", &CoreShell::editorSpawnSlot)
      .function("editorEnemyKind", &CoreShell::editorEnemyKind)
      .function("editorMirror", &CoreShell::editorMirror)
      .function("editorShowGrid", &CoreShell::editorShowGrid)
      .function("editorName", &CoreShell::editorName)
      .function("editorCycleBg", &CoreShell::editorCycleBg)
      .function("editorCycleTheme", &CoreShell::editorCycleTheme)
      .function("editorToggleWrap", &CoreShell::editorToggleWrap)
      .function("editorUndo", &CoreShell::editorUndo)
      .function("editorRedo", &CoreShell::editorRedo)
      .function("editorNewBlank", &CoreShell::editorNewBlank)
      .function("editorFillFloor", &CoreShell::editorFillFloor)
      .function("editorMirrorX", &CoreShell::editorMirrorX)
      .function("editorDuplicate", &CoreShell::editorDuplicate)
      .function("editorPlatKind", &CoreShell::editorPlatKind)
      .function("editorTrap", &CoreShell::editorTrap)
      .function("editorNote", &CoreShell::editorNote)
      .function("editorToClipboard", &CoreShell::editorToClipboard)
      .function("editorFromClipboard", &CoreShell::editorFromClipboard)
      .function("editorSave", &CoreShell::editorSave)
      .function("editorRestoreDeleted", &CoreShell::editorRestoreDeleted)
      .function("editorTakeText", &CoreShell::editorTakeText)
      .function("editorArea", &CoreShell::editorArea)
      .function("editorDelete", &CoreShell::editorDelete)
      .function("editorOpenMap", &CoreShell::editorOpenMap)
      .function("editorOpenTemplate", &CoreShell::editorOpenTemplate)
      .function("keyDown", &CoreShell::keyDown)
      .function("keyUp", &CoreShell::keyUp)
      .function("releaseAll", &CoreShell::releaseAll)
      .function("pointerMove", &CoreShell::pointerMove)
      .function("pointerDown", &CoreShell::pointerDown)
      .function("pointerUp", &CoreShell::pointerUp)
      .function("setGamepads", &CoreShell::setGamepads)
      .function("setPads", &CoreShell::setPads)
      .function("setTouch", &CoreShell::setTouch)
      .function("getYaw", &CoreShell::getYaw)
      .function("getSpeed", &CoreShell::getSpeed)
      .function("getX", &CoreShell::getX)
      .function("getY", &CoreShell::getY)
      .function("getHp", &CoreShell::getHp)
      .function("wound", &CoreShell::wound)
      .function("die", &CoreShell::die)
      .function("frag", &CoreShell::frag)
      .function("setPos", &CoreShell::setPos)
      .function("setKeys", &CoreShell::setKeys)
      .function("setSteer", &CoreShell::setSteer)
      .function("dump", &CoreShell::dump);
}
