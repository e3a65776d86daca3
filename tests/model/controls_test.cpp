// The bindings kept with the settings: a save from before them loads today's keys, rebinds
// survive a store and a load, and broken stored bindings are repaired action by action.
#include "game/model/controls.hpp"
#include "game/model/memory_storage.hpp"
#include "game/model/save_data.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

using K = KeyAction;
using P = PadAction;

TEST(Controls, ASaveFromBeforeBindingsLoadsTheDefaults) {
  MemoryStorage s;
  s.set(SaveKey, R"({"version": 2, "difficulty": 7, "music": false, "rules": {"storm": true}})");
  const SaveData d = loadSave(s);
  EXPECT_EQ(d.difficulty, 7);
  EXPECT_EQ(d.controls, defaultControls());
  // Today's keys: WASD and the arrows move (up jumps), Space jumps, J and K shoot.
  EXPECT_EQ(d.controls.cells(0, K::Up), (KeyCells{"KeyW", "ArrowUp"}));
  EXPECT_EQ(d.controls.cells(0, K::Jump), (KeyCells{"Space", ""}));
  EXPECT_EQ(d.controls.cells(0, K::Shoot), (KeyCells{"KeyJ", "KeyK"}));
  EXPECT_EQ(d.controls.cells(1, K::Jump), (KeyCells{"ArrowUp", "Numpad0"}));
  EXPECT_EQ(d.controls.cells(P::Shoot), (PadCells{2, 7}));
  EXPECT_FALSE(d.controls.stickAims.has_value());
}

TEST(Controls, RebindsSurviveAStoreAndALoad) {
  MemoryStorage s;
  SaveData d = defaultSave();
  d.controls.cells(0, K::AimUp) = {"KeyI", ""};
  d.controls.cells(1, K::Pause) = {"Backspace", "Numpad9"};
  d.controls.cells(P::Jump) = {8, -1}; // View: a button no other action has
  d.controls.stickAims = false;
  storeSave(s, d);
  EXPECT_EQ(loadSave(s).controls, d.controls);
}

TEST(Controls, BrokenBindingsAreRepairedActionByAction) {
  struct Case {
    const char* name;
    const char* stored; // the "controls" value
    void (*expect)(Controls&);
  };
  const Case cases[] = {
      {"not an object", R"("WASD")", [](Controls&) {}},
      {"an empty list unbinds", R"({"keys": [{"aimUp": [], "jump": []}]})",
       [](Controls& c) {
         c.cells(0, K::Jump) = {"", ""};
       }},
      {"three keys, a number, a space or an empty code take the default",
       R"({"keys": [{"jump": ["KeyA", "KeyB", "KeyC"], "shoot": [5], "dodge": ["Key L"],
                     "pause": [""]}]})",
       [](Controls&) {}},
      {"a key twice for one player stays with its first action",
       R"({"keys": [{"left": ["KeyZ"], "right": ["KeyZ", "KeyX"]}, {"jump": ["KeyZ"]}]})",
       [](Controls& c) {
         c.cells(0, K::Left) = {"KeyZ", ""};
         c.cells(0, K::Right) = {"KeyX", ""};
         c.cells(1, K::Jump) = {"KeyZ", ""}; // the other player may share it
       }},
      {"player 2 alone, unknown actions and players ignored",
       R"({"keys": [null, {"cycleLeft": ["Numpad4"], "fly": ["KeyF"]}, {"jump": ["KeyG"]}]})",
       [](Controls& c) {
         c.cells(1, K::CycleLeft) = {"Numpad4", ""};
       }},
      {"pad buttons outside 0-16 or not whole take the default",
       R"({"pad": {"jump": [17], "shoot": [1.5], "dodge": [-1], "pause": [8, 9]}})",
       [](Controls& c) {
         c.cells(P::Pause) = {8, 9};
       }},
      {"a pad button twice stays with its first action",
       R"({"pad": {"jump": [0], "shoot": [0, 7]}})",
       [](Controls& c) {
         c.cells(P::Shoot) = {7, -1};
       }},
      {"stick aim kept only as a flag", R"({"stickAims": "yes"})", [](Controls&) {}},
      {"stick aim off", R"({"stickAims": false})", [](Controls& c) { c.stickAims = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controls expected = defaultControls();
    c.expect(expected);
    const Controls read = normalizeControls(parseJson(c.stored));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(normalizeControls(controlsToJson(read)), read); // stable through a store
  }
}

} // namespace
} // namespace belvane
