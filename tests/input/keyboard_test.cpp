// Keyboard bindings of both halves, which devices serve which slot, the automation keys and
// releasing the keyboard when the page loses focus.
#include "game/input/input_hub.hpp"
#include "input_test_support.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

struct KeyCase {
  const char* code;
  bool twoKeyboard;
  InputFrame expect; // first sample after the key goes down
};

TEST(InputKeyboard, MainHalfBindings) {
  const KeyCase cases[] = {
      {"KeyA", false, {.moveX = -1}},
      {"KeyD", true, {.moveX = 1}},
      {"ArrowLeft", false, {.moveX = -1}},
      {"ArrowRight", false, {.moveX = 1}},
      {"ArrowLeft", true, {}},
      {"ArrowRight", true, {}},
      {"KeyW", true, {.moveY = -1, .jump = true, .jumpPressed = true, .menuY = -1}},
      {"ArrowUp", false, {.moveY = -1, .jump = true, .jumpPressed = true, .menuY = -1}},
      {"ArrowUp", true, {.menuY = -1}}, // slot 1's jump; the menu axis still reads it
      {"KeyS", true, {.moveY = 1, .drop = true, .menuY = 1}},
      {"ArrowDown", false, {.moveY = 1, .drop = true, .menuY = 1}},
      {"ArrowDown", true, {.menuY = 1}},
      {"Space", false, {.jump = true, .jumpPressed = true, .confirmPressed = true}},
      {"KeyJ", false, {.shoot = true, .shootPressed = true}},
      {"KeyK", false, {.shoot = true, .shootPressed = true}},
      {"ControlLeft", false, {}}, // with a held W the browser would close the tab: no game key
      {"ShiftLeft", false, {.dodgePressed = true}},
      {"ShiftRight", false, {}}, // player 2's cycle key only
      {"KeyL", false, {.dodgePressed = true}},
      {"Escape", false, {.pausePressed = true, .backPressed = true}},
      {"KeyP", false, {.pausePressed = true}},
      {"KeyQ", false, {.cycleLeft = true}},
      {"KeyE", false, {.cycleRight = true}},
      {"KeyR", true, {.cycleRight = true}},
      {"Enter", false, {.confirmPressed = true}},
      {"NumpadEnter", false, {}},
      {"Slash", false, {}},
      {"ControlRight", false, {}},
      {"Numpad0", false, {}},
      {"KeyZ", false, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.twoKeyboard ? " two keyboards" : " one keyboard"));
    InputHub hub;
    hub.keyDown(c.code);
    EXPECT_EQ(hub.sample(0, c.twoKeyboard), c.expect);
  }
}

TEST(InputKeyboard, RightHalfBindingsInTwoKeyboardDuel) {
  const KeyCase cases[] = {
      {"ArrowLeft", true, {.moveX = -1}},
      {"ArrowRight", true, {.moveX = 1}},
      {"ArrowDown", true, {.moveY = 1, .drop = true}},
      {"ArrowUp", true, {.jump = true, .jumpPressed = true}},
      {"Numpad0", true, {.jump = true, .jumpPressed = true}},
      {"Slash", true, {.shoot = true, .shootPressed = true}},
      {"Period", true, {}}, // two shoot keys: the slash and the numpad's Enter
      {"NumpadEnter", true, {.shoot = true, .shootPressed = true}},
      {"ControlRight", true, {.dodgePressed = true}},
      {"Minus", true, {.dodgePressed = true}},
      {"ShiftRight", true, {.cycleRight = true}},
      // The right half has no up movement, cycle left, pause, confirm, back or menu axis.
      {"KeyW", true, {}},
      {"Escape", true, {}},
      {"Enter", true, {}},
      {"KeyQ", true, {}},
      // Without the split, slot 1 has no keyboard at all.
      {"ArrowUp", false, {}},
      {"Slash", false, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.twoKeyboard ? " two keyboards" : " one keyboard"));
    InputHub hub;
    hub.keyDown(c.code);
    EXPECT_EQ(hub.sample(1, c.twoKeyboard), c.expect);
  }
}

TEST(InputKeyboard, ArrowUpJumpsOnlySlotOneWhenSplit) {
  InputHub hub;
  hub.keyDown("ArrowUp");
  const InputFrame p1 = hub.sample(0, true);
  const InputFrame p2 = hub.sample(1, true);
  EXPECT_FALSE(p1.jump);
  EXPECT_FALSE(p1.jumpPressed);
  EXPECT_TRUE(p2.jump);
  EXPECT_TRUE(p2.jumpPressed);
}

// Which slot a jump from one device reaches, per split flag and pad count (the slot table).
TEST(InputKeyboard, SlotsServedPerSituation) {
  struct Case {
    const char* situation;
    bool twoKeyboard;
    int padCount;
    const char* key;           // pressed key, or nullptr
    int padWithA;              // index of the pad whose A is pressed, or -1
    std::array<bool, 4> jumps; // jumpPressed per slot
  };
  const Case cases[] = {
      {"single player, arrows", false, 0, "ArrowUp", -1, {true, false, false, false}},
      {"single player, pad 1", false, 1, nullptr, 0, {true, false, false, false}},
      {"local duel no pad, left half", true, 0, "KeyW", -1, {true, false, false, false}},
      {"local duel no pad, right half", true, 0, "ArrowUp", -1, {false, true, false, false}},
      {"local duel one pad, pad", true, 1, nullptr, 0, {true, false, false, false}},
      {"local duel one pad, right half", true, 1, "Numpad0", -1, {false, true, false, false}},
      {"local duel two pads, pad 2", false, 2, nullptr, 1, {false, true, false, false}},
      {"local duel two pads, arrows are slot 0's",
       false,
       2,
       "ArrowUp",
       -1,
       {true, false, false, false}},
      {"local duel three pads, pad 3", false, 3, nullptr, 2, {false, false, true, false}},
      {"local duel four pads, pad 4", false, 4, nullptr, 3, {false, false, false, true}},
      {"four pads, keyboard still slot 0", false, 4, "Space", -1, {true, false, false, false}},
      // A second pad joining a split duel takes slot 1 over from the right-hand keys.
      {"split duel, second pad joined", true, 2, "ArrowUp", -1, {false, false, false, false}},
      {"split duel, second pad joined, pad 2", true, 2, nullptr, 1, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    InputHub hub;
    std::vector<TestPad> pads(std::size_t(c.padCount));
    if (c.padWithA >= 0) pads[std::size_t(c.padWithA)].held = {0};
    givePads(hub, pads);
    if (c.key) hub.keyDown(c.key);
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      EXPECT_EQ(hub.sample(slot, c.twoKeyboard).jumpPressed, c.jumps[std::size_t(slot)]);
    }
    EXPECT_EQ(hub.pads(), c.padCount);
  }
}

TEST(InputKeyboard, OppositeKeysCancelAndMenuAxisCountsEachDirectionOnce) {
  InputHub hub;
  for (const char* code : {"KeyA", "KeyD", "KeyW", "ArrowUp"}) hub.keyDown(code);
  const InputFrame f = hub.sample(0, false);
  EXPECT_EQ(f.moveX, 0);
  EXPECT_EQ(f.moveY, -1);
  EXPECT_EQ(f.menuY, -1);
}

TEST(InputKeyboard, AutomationKeysReplaceThePhysicalKeyboard) {
  InputHub hub;
  hub.keyDown("KeyD");
  const std::vector<std::string> qa{"KeyA", "Space"};
  hub.setKeys(qa);
  EXPECT_TRUE(hub.has("KeyA"));
  EXPECT_FALSE(hub.has("KeyD"));
  InputFrame f = hub.sample(0, false);
  EXPECT_EQ(f.moveX, -1);
  EXPECT_TRUE(f.jumpPressed);

  hub.keyDown("KeyJ"); // physical keys stay ineffective
  EXPECT_FALSE(hub.sample(0, false).shoot);

  hub.setKeys({});
  EXPECT_FALSE(hub.qaKeys().has_value());
  f = hub.sample(0, false);
  EXPECT_EQ(f.moveX, 1);
  EXPECT_TRUE(f.shootPressed);
  EXPECT_TRUE(f.jumpReleased);
}

TEST(InputKeyboard, SteerHoldsAutomationKeys) {
  const struct {
    double steer;
    double moveX;
    bool jump;
  } cases[] = {{1, -1, true}, {0.2, -1, true}, {-3, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steer);
    InputHub hub;
    hub.setSteer(c.steer);
    const InputFrame f = hub.sample(0, false);
    EXPECT_EQ(f.moveX, c.moveX);
    EXPECT_EQ(f.jump, c.jump);
    EXPECT_EQ(hub.qaKeys().has_value(), c.steer != 0);
  }
}

TEST(InputKeyboard, ReleaseAllDropsHeldKeysButNotThePointer) {
  InputHub hub;
  hub.keyDown("Space");
  hub.keyDown("KeyD");
  hub.pointerDown(10, 20, 0);
  EXPECT_TRUE(hub.sample(0, false).jump);

  hub.releaseAll();
  EXPECT_TRUE(hub.keys().empty());
  EXPECT_TRUE(hub.mouse().down);
  const InputFrame f = hub.sample(0, false);
  EXPECT_FALSE(f.jump);
  EXPECT_TRUE(f.jumpReleased);
  EXPECT_EQ(f.moveX, 0);
  EXPECT_TRUE(f.shoot); // the mouse button is still held
}

// A hidden page (whose online match runs on) lets go of everything it no longer sees.
TEST(InputKeyboard, AHiddenPageHoldsNothing) {
  InputHub hub;
  hub.keyDown("KeyD");
  hub.pointerDown(10, 20, 0);
  hub.pointerDown(10, 20, 2);
  hub.setTouch({.moveX = -1, .jump = true, .shoot = true});
  givePads(hub, {{.held = {2}, .axes = {1, 0, 0, 0}}});
  const InputFrame held = hub.sample(0, false);
  ASSERT_TRUE(held.shoot && held.jump);
  hub.releaseEverything();
  EXPECT_FALSE(hub.mouse().down || hub.mouse().right);
  EXPECT_EQ(hub.mouse().x, 10) << "the pointer stays where it was";
  const InputFrame f = hub.sample(0, false);
  EXPECT_FALSE(f.shoot || f.jump);
  EXPECT_EQ(f.moveX, 0);
  EXPECT_EQ(hub.pads(), 0);
}

TEST(InputKeyboard, KeyUpRemovesOnlyThatKey) {
  InputHub hub;
  hub.keyDown("KeyA");
  hub.keyDown("KeyA"); // a repeat changes nothing
  hub.keyDown("KeyW");
  hub.keyUp("KeyA");
  hub.keyUp("KeyX"); // never held
  EXPECT_FALSE(hub.has("KeyA"));
  EXPECT_TRUE(hub.has("KeyW"));
}

TEST(InputKeyboard, SlotsOutsideZeroToThreeAreNeutral) {
  InputHub hub;
  hub.keyDown("Space");
  givePads(hub, {{.held = {0}}});
  for (int slot : {-1, 4, 99}) EXPECT_EQ(hub.sample(slot, false), InputFrame{});
  EXPECT_TRUE(hub.sample(0, false).jumpPressed); // edges were left alone
}

} // namespace
} // namespace belvane
