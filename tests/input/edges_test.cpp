// Press edges: each control fires once per press on every device, swallowButtons hides the
// press that started play, and the paused shell's sampling of the pause control.
#include "game/input/input_hub.hpp"
#include "input_test_support.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace belvane {
namespace {

using Hold = std::function<void(InputHub&, bool)>;

Hold key(const char* code) {
  return [code](InputHub& hub, bool down) { down ? hub.keyDown(code) : hub.keyUp(code); };
}
Hold padButton(int button, int padIndex = 0) {
  return [button, padIndex](InputHub& hub, bool down) {
    std::vector<TestPad> pads(std::size_t(padIndex + 1));
    if (down) pads[std::size_t(padIndex)].held = {button};
    givePads(hub, pads);
  };
}
Hold trigger() {
  return [](InputHub& hub, bool down) { givePads(hub, {{.trigger = down ? 1.0 : 0.0}}); };
}
Hold mouseButton() {
  return
      [](InputHub& hub, bool down) { down ? hub.pointerDown(100, 100, 0) : hub.pointerUp(0, 0); };
}
Hold touchJump() {
  return [](InputHub& hub, bool down) { hub.setTouch({.jump = down}); };
}

struct EdgeCase {
  const char* name;
  Hold hold;
  bool InputFrame::*field;
  int slot = 0;
  bool twoKeyboard = false;
  bool swallowed = true; // swallowButtons hides a press held across it
};

std::vector<EdgeCase> edgeCases() {
  using F = InputFrame;
  return {
      {"Space jump", key("Space"), &F::jumpPressed},
      {"KeyW jump", key("KeyW"), &F::jumpPressed},
      {"touch jump", touchJump(), &F::jumpPressed},
      {"pad A jump", padButton(0), &F::jumpPressed},
      {"KeyJ shoot", key("KeyJ"), &F::shootPressed},
      {"mouse shoot", mouseButton(), &F::shootPressed},
      {"pad X shoot", padButton(2), &F::shootPressed},
      {"trigger shoot", trigger(), &F::shootPressed},
      {"KeyL dodge", key("KeyL"), &F::dodgePressed},
      {"pad B dodge", padButton(1), &F::dodgePressed},
      {"KeyP pause", key("KeyP"), &F::pausePressed},
      {"pad Start pause", padButton(9), &F::pausePressed},
      {"Enter confirm", key("Enter"), &F::confirmPressed},
      {"pad A confirm", padButton(0), &F::confirmPressed},
      {"Escape back", key("Escape"), &F::backPressed},
      {"pad B back", padButton(1), &F::backPressed},
      {"KeyQ cycle left", key("KeyQ"), &F::cycleLeft, 0, false, false},
      {"KeyE cycle right", key("KeyE"), &F::cycleRight, 0, false, false},
      {"pad LB cycle left", padButton(4), &F::cycleLeft, 0, false, false},
      {"pad RB cycle right", padButton(5), &F::cycleRight, 0, false, false},
      {"pad Y cycle right", padButton(3), &F::cycleRight, 0, false, false},
      {"pad 3 A jump", padButton(0, 2), &F::jumpPressed, 2},
      {"pad 4 Start pause", padButton(9, 3), &F::pausePressed, 3},
      {"right-hand ArrowUp jump", key("ArrowUp"), &F::jumpPressed, 1, true},
      {"right-hand Slash shoot", key("Slash"), &F::shootPressed, 1, true},
      {"right-hand Minus dodge", key("Minus"), &F::dodgePressed, 1, true},
      {"right-hand ShiftRight cycle", key("ShiftRight"), &F::cycleRight, 1, true, false},
  };
}

std::vector<bool> run(const EdgeCase& c, const std::vector<bool>& held, bool swallowFirst) {
  InputHub hub;
  std::vector<bool> fired;
  for (std::size_t i = 0; i < held.size(); ++i) {
    c.hold(hub, held[i]);
    if (i == 0 && swallowFirst) hub.swallowButtons();
    fired.push_back(hub.sample(c.slot, c.twoKeyboard).*c.field);
  }
  return fired;
}

TEST(InputEdges, HoldingAControlFiresOnce) {
  const std::vector<bool> held{true, true, true, false, true, true};
  const std::vector<bool> fired{true, false, false, false, true, false};
  for (const EdgeCase& c : edgeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c, held, false), fired);
  }
}

// A control that goes down and up between two samples (a tap quicker than a frame) fires once,
// on every device read by events; the other keyboard reader of a two-keyboard duel keeps its
// own taps for its own sample.
TEST(InputEdges, ATapBetweenTwoSamplesFiresOnce) {
  for (const EdgeCase& c : edgeCases()) {
    if (std::string(c.name).find("pad") != std::string::npos ||
        std::string(c.name).find("trigger") != std::string::npos) {
      continue; // pads are read by snapshot, once a frame
    }
    SCOPED_TRACE(c.name);
    InputHub hub;
    c.hold(hub, true);
    c.hold(hub, false);
    if (c.slot == 1) {
      EXPECT_FALSE(hub.sample(0, c.twoKeyboard).*c.field) << "not slot 0's";
    }
    EXPECT_TRUE(hub.sample(c.slot, c.twoKeyboard).*c.field);
    EXPECT_FALSE(hub.sample(c.slot, c.twoKeyboard).*c.field) << "once";
  }
}

TEST(InputEdges, SwallowButtonsHidesThePressThatStartedPlay) {
  const std::vector<bool> held{true, true, false, true};
  for (const EdgeCase& c : edgeCases()) {
    SCOPED_TRACE(c.name);
    // Cycle controls keep their own state: a press not yet sampled still cycles.
    const std::vector<bool> fired = c.swallowed ? std::vector<bool>{false, false, false, true}
                                                : std::vector<bool>{true, false, false, true};
    EXPECT_EQ(run(c, held, true), fired);
  }
}

TEST(InputEdges, JumpHeldAcrossSwallowStaysHeld) {
  InputHub hub;
  hub.keyDown("Space");
  hub.swallowButtons();
  const InputFrame f = hub.sample(0, false);
  EXPECT_TRUE(f.jump);
  EXPECT_FALSE(f.jumpPressed);
}

TEST(InputEdges, JumpReleasedFiresOnceWhenLetGo) {
  const std::vector<bool> held{true, true, false, false, true};
  const std::vector<bool> released{false, false, true, false, false};
  for (const EdgeCase& c : edgeCases()) {
    if (c.field != &InputFrame::jumpPressed) continue;
    SCOPED_TRACE(c.name);
    EdgeCase r = c;
    r.field = &InputFrame::jumpReleased;
    EXPECT_EQ(run(r, held, false), released);
  }
}

// Keyboard and pad keep separate previous states: a press on one device while the other
// already holds the same action still fires.
TEST(InputEdges, KeyboardAndPadEdgesAreSeparate) {
  InputHub hub;
  givePads(hub, {{.held = {4}}});
  EXPECT_TRUE(hub.sample(0, false).cycleLeft);
  hub.keyDown("KeyQ");
  EXPECT_TRUE(hub.sample(0, false).cycleLeft);
  EXPECT_FALSE(hub.sample(0, false).cycleLeft);
}

TEST(InputEdges, MouseClickShootsWhileAShootKeyIsHeld) {
  InputHub hub;
  hub.keyDown("KeyJ");
  EXPECT_TRUE(hub.sample(0, false).shootPressed);
  hub.pointerDown(50, 50, 0);
  EXPECT_TRUE(hub.sample(0, false).shootPressed);
  EXPECT_FALSE(hub.sample(0, false).shootPressed);
}

// The touch buttons: Jump makes one jump however long it is held, Dodge asks on every sample,
// Shoot holds fire without a press edge.
TEST(InputEdges, TouchButtons) {
  InputHub hub;
  hub.setTouch({.jump = true, .shoot = true, .dodge = true, .drop = true});
  int jumps = 0;
  for (int tick = 0; tick < 30; ++tick) {
    const InputFrame f = hub.sample(0, false);
    jumps += f.jumpPressed ? 1 : 0;
    EXPECT_TRUE(f.jump);
    EXPECT_TRUE(f.shoot);
    EXPECT_FALSE(f.shootPressed);
    EXPECT_TRUE(f.dodgePressed);
    EXPECT_TRUE(f.drop);
  }
  EXPECT_EQ(jumps, 1);
  hub.setTouch({});
  const InputFrame f = hub.sample(0, false);
  EXPECT_TRUE(f.jumpReleased);
  EXPECT_FALSE(f.dodgePressed);
}

// The shell's pause reading: a pause press in play pauses; while paused the shell samples slot
// 0 once per frame and a new press resumes (and swallows), so the resuming press neither
// pauses again nor fires anything in play.
TEST(InputEdges, PausePressWhilePaused) {
  struct Case {
    const char* name;
    Hold pause;
    Hold fire; // held together with the resuming press
  };
  const Case cases[] = {
      {"keyboard", key("Escape"), key("KeyJ")},
      {"pad", padButton(9), key("Space")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    c.pause(hub, true);
    EXPECT_TRUE(hub.sample(0, false).pausePressed); // pauses
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(hub.sample(0, false).pausePressed);
    c.pause(hub, false);
    EXPECT_FALSE(hub.sample(0, false).pausePressed);

    c.pause(hub, true);
    c.fire(hub, true);
    EXPECT_TRUE(hub.sample(0, false).pausePressed); // resumes
    hub.swallowButtons();
    for (int tick = 0; tick < 3; ++tick) {
      const InputFrame f = hub.sample(0, false);
      EXPECT_FALSE(f.pausePressed);
      EXPECT_FALSE(f.shootPressed);
      EXPECT_FALSE(f.jumpPressed);
    }
  }
}

} // namespace
} // namespace belvane
