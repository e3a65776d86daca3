// Gamepads: the standard-mapping buttons, stick deadzones and right-stick aim, the compacted
// pad list, and movement summed over every device of slot 0.
#include "game/input/gamepad_state.hpp"
#include "game/input/input_hub.hpp"
#include "input_test_support.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace belvane {
namespace {

// Deadzone rescaling divides by values such as 0.84 and 0.68, so its results are compared with a
// tolerance instead of exactly.
constexpr double Eps = 1e-9;

TEST(InputGamepad, SnapshotLayoutIsFixed) {
  // The page writes this layout; a change here must change client/platform/devices.ts too.
  EXPECT_EQ(PadConnectedAt, 0);
  // The blocks follow each other without gaps: 1 connected flag, 17 pressed flags at 1 to 17, 17
  // values at 18 to 34 and 4 axes at 35 to 38, which makes a stride of 39.
  EXPECT_EQ(PadPressedAt, 1);
  EXPECT_EQ(PadValueAt, 18);
  EXPECT_EQ(PadAxisAt, 35);
  EXPECT_EQ(PadStride, 39);
}

TEST(InputGamepad, ButtonBindings) {
  struct Case {
    const char* name;
    TestPad pad;
    // Compared as a whole frame, so a binding that also sets a field not listed for it fails the
    // case.
    InputFrame expect;
  };
  const Case cases[] = {
      {"A", {.held = {0}}, {.jump = true, .jumpPressed = true, .confirmPressed = true}},
      {"B", {.held = {1}}, {.dodgePressed = true, .backPressed = true}},
      {"X", {.held = {2}}, {.shoot = true, .shootPressed = true}},
      {"Y", {.held = {3}}, {.cycleRight = true}},
      {"LB", {.held = {4}}, {.cycleLeft = true}},
      {"RB", {.held = {5}}, {.cycleRight = true}},
      {"Start", {.held = {9}}, {.pausePressed = true}},
      {"d-pad up", {.held = {12}}, {.moveY = -1, .menuY = -1}},
      {"d-pad down", {.held = {13}}, {.moveY = 1, .drop = true, .menuY = 1}},
      {"d-pad left", {.held = {14}}, {.moveX = -1}},
      {"d-pad right", {.held = {15}}, {.moveX = 1}},
      {"right trigger above 0.4", {.trigger = 0.41}, {.shoot = true, .shootPressed = true}},
      {"right trigger at 0.4", {.trigger = 0.4}, {}},
      {"unused: LT, select, stick clicks", {.held = {6, 8, 10, 11, 16}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 0; slot < 4; ++slot) {
      InputHub hub;
      // The pads before the tested one are connected but idle. They keep it at position `slot` in
      // the compacted list, so that slot is the one it serves.
      std::vector<TestPad> pads(std::size_t(slot + 1));
      pads[std::size_t(slot)] = c.pad;
      givePads(hub, pads);
      EXPECT_EQ(hub.sample(slot, false), c.expect) << "slot " << slot;
    }
  }
}

TEST(InputGamepad, LeftStickDeadzoneDropAndMenuAxis) {
  struct Case {
    double x, y;
    double moveX, moveY;
    bool drop;
  };
  // The deadzone works on the stick's length and rescales the rest to start from 0: 0.58 gives
  // (0.58 - 0.16) / 0.84 = 0.5. The drop threshold applies to the rescaled value and lies
  // somewhere between 0.524 and 0.643.
  const Case cases[] = {
      {0.15, 0, 0, 0, false}, // inside the deadzone
      {1, 0, 1, 0, false},    // full deflection
      {-1, 0, -1, 0, false},
      {0.58, 0, 0.5, 0, false},        // rescaled from the 0.16 threshold
      {0.1, 0.1, 0, 0, false},         // length 0.141
      {0, 0.6, 0, 0.44 / 0.84, false}, // 0.524: not yet a drop
      {0, 0.7, 0, 0.54 / 0.84, true},  // 0.643: drops
      {0, -1, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    InputHub hub;
    givePads(hub, {{.axes = {c.x, c.y, 0, 0}}});
    const InputFrame f = hub.sample(0, false);
    EXPECT_NEAR(f.moveX, c.moveX, Eps);
    EXPECT_NEAR(f.moveY, c.moveY, Eps);
    EXPECT_NEAR(f.menuY, c.moveY, Eps);
    EXPECT_EQ(f.drop, c.drop);
    EXPECT_EQ(f.aimX, 0);
    EXPECT_EQ(f.aimY, 0);
  }
}

TEST(InputGamepad, RightStickAims) {
  struct Case {
    const char* name;
    double x, y;
    double aimX, aimY;
  };
  // For 0.9 this is 0.58 / 0.68, about 0.853. A second threshold then applies to the rescaled
  // length: 0.368 still gives no aim, while 0.397 does.
  const double r90 = (0.9 - 0.32) / 0.68; // deadzoned length of a 0.9 deflection
  const double d = std::hypot(0.9, 0.2);
  // Scale factor for both components of the (0.9, 0.2) deflection: d is about 0.922, so s is about
  // 0.960 and aimX about 0.864. The vertical part, about 0.192, is set to zero and aimX is not
  // stretched to make up for it.
  const double s = (d - 0.32) / 0.68 / d;
  const Case cases[] = {
      {"inside the deadzone", 0.3, 0, 0, 0},
      {"deadzoned length 0.368", 0.57, 0, 0, 0},
      {"deadzoned length 0.397", 0.59, 0, (0.59 - 0.32) / 0.68, 0},
      {"straight right", 0.9, 0, r90, 0},
      {"straight up", 0, -0.9, 0, -r90},
      {"small vertical part aims sideways", 0.9, 0.2, 0.9 * s, 0},
      {"clear diagonal", -0.9, 0.9,
       -0.9 * (std::hypot(0.9, 0.9) - 0.32) / 0.68 / std::hypot(0.9, 0.9),
       0.9 * (std::hypot(0.9, 0.9) - 0.32) / 0.68 / std::hypot(0.9, 0.9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    givePads(hub, {{.axes = {0, 0, c.x, c.y}}});
    const InputFrame f = hub.sample(0, false);
    EXPECT_NEAR(f.aimX, c.aimX, Eps);
    EXPECT_NEAR(f.aimY, c.aimY, Eps);
    EXPECT_EQ(f.moveX, 0); // the right stick moves nothing
  }
}

TEST(InputGamepad, MovementFromAllDevicesStaysInRange) {
  struct Case {
    const char* name;
    const char* key;
    double stickX, stickY;
    std::vector<int> held;
    double touchX;
    double moveX, moveY;
  };
  const Case cases[] = {
      {"key, stick and touch right", "KeyD", 1, 0, {15}, 1, 1, 0},
      {"key, stick and touch left", "KeyA", -1, 0, {14}, -1, -1, 0},
      {"stick right against key left", "KeyA", 1, 0, {}, 0, 0, 0},
      {"touch left against key right", "KeyD", 0, 0, {}, -0.5, 0.5, 0},
      {"down on key, d-pad and stick", "KeyS", 0, 1, {13}, 0, 0, 1},
      {"up on key and d-pad", "KeyW", 0, 0, {12}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    givePads(hub, {{.held = c.held, .axes = {c.stickX, c.stickY, 0, 0}}});
    hub.keyDown(c.key);
    hub.setTouch({.moveX = c.touchX});
    const InputFrame f = hub.sample(0, false);
    EXPECT_NEAR(f.moveX, c.moveX, Eps);
    EXPECT_NEAR(f.moveY, c.moveY, Eps);
  }
}

TEST(InputGamepad, MenuAxisIsAPlainSum) {
  InputHub hub;
  givePads(hub, {{.held = {13}}});
  hub.keyDown("ArrowDown");
  // One from the d-pad and one from ArrowDown, with no limit to 1 as there is for moveY. The arrow
  // counts even though the split flag gives its movement to slot 1.
  EXPECT_EQ(hub.sample(0, true).menuY, 2);
}

TEST(InputGamepad, ListIsCompactedInBrowserOrder) {
  struct Case {
    const char* name;
    std::vector<TestPad> list;
    int count; // entries the page reports
    int pads;
    std::array<bool, 4> jumps; // jumpPressed per slot
  };
  // A is marked as held on the disconnected entry, so a jump would show up if the hub read its
  // buttons.
  const TestPad empty{.connected = false, .held = {0}};
  const TestPad a{.held = {0}};
  const TestPad idle{};
  // A slot number is a position among the connected pads, not an index into the list: with two
  // gaps before it, the pad at index 3 serves slot 1. The number of pads is bounded by both the
  // count and the data given, and a negative count means none. A fifth pad is still counted by
  // pads().
  const Case cases[] = {
      {"empty first entry", {empty, a}, 2, 1, {true, false, false, false}},
      {"gaps between pads", {idle, empty, empty, a}, 4, 2, {false, true, false, false}},
      {"only empty entries", {empty, empty}, 2, 0, {false, false, false, false}},
      {"count beyond the numbers given", {idle, a}, 5, 2, {false, true, false, false}},
      {"count below the entries given", {idle, a}, 1, 1, {false, false, false, false}},
      {"negative count", {a}, -1, 0, {false, false, false, false}},
      {"five pads: the fifth serves no slot",
       {idle, idle, idle, idle, a},
       5,
       5,
       {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    const std::vector<double> flat = flatPads(c.list);
    // Called directly because givePads passes the true list size, and these cases need a count
    // that disagrees with the data.
    hub.setGamepads(flat, c.count);
    EXPECT_EQ(hub.pads(), c.pads);
    for (int slot = 0; slot < 4; ++slot)
      EXPECT_EQ(hub.sample(slot, false).jumpPressed, c.jumps[std::size_t(slot)]) << slot;
  }
}

TEST(InputGamepad, CutShortOrNonFiniteSnapshotsAreAbsorbed) {
  InputHub hub;
  std::vector<double> flat = flatPads({{.held = {0}}, {.held = {0}}});
  // Two pads take 78 numbers and 77 remain, so the second is left out entirely instead of being
  // read in part.
  flat.resize(flat.size() - 1); // the second pad is incomplete
  // The bad axes must read as 0 without costing the pad its buttons, so its A press still arrives.
  flat[PadAxisAt] = std::numeric_limits<double>::quiet_NaN();
  flat[PadAxisAt + 1] = std::numeric_limits<double>::infinity();
  hub.setGamepads(flat, 2);
  EXPECT_EQ(hub.pads(), 1);
  const InputFrame f = hub.sample(0, false);
  EXPECT_TRUE(f.jumpPressed);
  EXPECT_EQ(f.moveX, 0);
  EXPECT_EQ(f.moveY, 0);
}

// Pad 1 disconnects: the second pad moves down to slot 0, slot 1 falls silent and forgets its
// pad's held buttons, so the pad coming back counts a held A as a new press.
TEST(InputGamepad, PadOneDisconnecting) {
  InputHub hub;
  const TestPad first{};
  const TestPad second{.held = {0}, .axes = {1, 0, 0, 0}};
  givePads(hub, {first, second});
  EXPECT_FALSE(hub.sample(0, false).jump);
  EXPECT_TRUE(hub.sample(1, false).jumpPressed);
  // Uses up the press edge, so the one seen after the pad returns can only come from forgotten
  // state.
  EXPECT_FALSE(hub.sample(1, false).jumpPressed);

  givePads(hub, {{.connected = false}, second});
  EXPECT_EQ(hub.pads(), 1);
  const InputFrame moved = hub.sample(0, false);
  EXPECT_TRUE(moved.jump);
  EXPECT_NEAR(moved.moveX, 1, Eps);
  // A fully neutral frame: the A that slot 1 had held is not even reported as jumpReleased.
  EXPECT_EQ(hub.sample(1, false), InputFrame{});

  // The second pad goes back to slot 1 with A still down, and that counts as a press again.
  givePads(hub, {first, second});
  EXPECT_EQ(hub.pads(), 2);
  EXPECT_TRUE(hub.sample(1, false).jumpPressed);
}

TEST(InputGamepad, ScreensPadCountHoldsUntilTheNextSnapshot) {
  InputHub hub;
  hub.setPads(2);
  EXPECT_EQ(hub.pads(), 2);
  // One default TestPad, which is connected and idle, so the snapshot's own count replaces the 2
  // set by hand.
  givePads(hub, {{}});
  EXPECT_EQ(hub.pads(), 1);
  // A negative count is stored as 0.
  hub.setPads(-3);
  EXPECT_EQ(hub.pads(), 0);
}

} // namespace
} // namespace belvane
