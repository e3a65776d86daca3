// Rebinding keys and pad buttons and what the rebound input then does: a table of changes made
// from the default bindings, each followed by presses sampled through the hub; the two keyboard
// players' shared keys in a duel; and the touch stick's aim.
#include "game/input/input_hub.hpp"
#include "game/input/rebind.hpp"
#include "input_test_support.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace belvane {
namespace {

using K = KeyAction;
using P = PadAction;
using Kind = BindOutcome::Kind;

// The binding functions take the action as a plain int, which is also how a table row can pass the
// out-of-range KeyActionCount. BindOutcome::swappedAction uses the same numbering.
int idx(K a) {
  return int(a);
}
// Key and pad actions are separate enums, but both end up as int here. A pad index handed to
// bindKey would compile and bind some unrelated key action, so keep K with bindKey and P with
// bindPadButton.
int idx(P a) {
  return int(a);
}

// A press sampled after the change: held keys (or pad buttons) and the frame they give.
struct Press {
  // All of these go down before the one sample is taken, so they count as held together.
  std::vector<std::string> keys;
  std::vector<int> buttons; // on pad 1; empty = no pad
  int slot = 0;
  // Passed straight to sample: true splits the keyboard between two players, and false gives it to
  // slot 0 with player 1's bindings.
  bool twoKeyboard = false;
  // Compared as a whole frame. Fields a row leaves out must keep their default, so an unexpected
  // jump or confirm fails the row.
  InputFrame expect;
};

// Builds a new hub for each press, so nothing was held before and the pressed-edge fields are set
// in the very first sample. Reusing a hub would turn a key that is still down into a plain hold.
InputFrame sampled(const Controls& controls, const Press& p) {
  InputHub hub;
  hub.setControls(controls);
  if (!p.buttons.empty()) givePads(hub, {TestPad{.held = p.buttons}});
  for (const std::string& k : p.keys) hub.keyDown(k);
  return hub.sample(p.slot, p.twoKeyboard);
}

// One row of the table: change runs on a copy of the defaults and returns an outcome, expectCells
// makes the same edit by hand on a second copy, and presses show what the changed bindings do in
// play.
struct RebindCase {
  const char* name;
  std::function<BindOutcome(Controls&)> change;
  // The order is kind, swapped action, taken. A row that gives only the kind relies on the
  // defaults of the other two.
  BindOutcome outcome;
  std::function<void(Controls&)> expectCells; // applied to the defaults: the bindings expected
  std::vector<Press> presses;
};

TEST(Rebind, ChangesAndWhatTheKeysThenDo) {
  // Both the held and the edge field are set, because the key goes down just before the hub's
  // first sample.
  const InputFrame jumped{.jump = true, .jumpPressed = true};
  const InputFrame shot{.shoot = true, .shootPressed = true};
  const RebindCase cases[] = {
      {"a second key for jump",
       [](Controls& c) { return bindKey(c, 0, idx(K::Jump), 1, "KeyZ"); },
       {Kind::Bound},
       [](Controls& c) {
         // The arguments of bindKey are player, action, cell and key code, so cell 1 fills the
         // second place and Space stays in cell 0. Space also confirms in menus, hence the extra
         // flag in its frame.
         c.cells(0, K::Jump) = {"Space", "KeyZ"};
       },
       {{{"KeyZ"}, {}, 0, false, jumped},
        {{"Space"}, {}, 0, false, {.jump = true, .jumpPressed = true, .confirmPressed = true}}}},
      {"a new first key for jump replaces Space",
       [](Controls& c) { return bindKey(c, 0, idx(K::Jump), 0, "KeyZ"); },
       {Kind::Bound},
       [](Controls& c) {
         // An empty string marks a free key cell. Space is dropped, not moved, because KeyZ had no
         // other action to trade with.
         c.cells(0, K::Jump) = {"KeyZ", ""};
       },
       {{{"KeyZ"}, {}, 0, false, jumped},
        {{"Space"}, {}, 0, false, {.confirmPressed = true}}}}, // menus still confirm on Space
      {"a cell past the filled ones takes the first free one",
       [](Controls& c) { return bindKey(c, 0, idx(K::CycleLeft), 1, "KeyZ"); },
       {Kind::Bound},
       [](Controls& c) {
         c.cells(0, K::CycleLeft) = {"KeyQ", "KeyZ"};
       },
       {{{"KeyZ"}, {}, 0, false, {.cycleLeft = true}}}},
      {"a key of another action swaps with the one it replaces",
       [](Controls& c) { return bindKey(c, 0, idx(K::Jump), 0, "KeyJ"); },
       {Kind::Swapped, idx(K::Shoot)},
       [](Controls& c) {
         // KeyJ leaves the first cell of Shoot, and Space, which it pushes out of Jump, moves into
         // that same cell. KeyK in the second cell is untouched.
         c.cells(0, K::Jump) = {"KeyJ", ""};
         c.cells(0, K::Shoot) = {"Space", "KeyK"};
       },
       {{{"KeyJ"}, {}, 0, false, jumped},
        {{"Space"}, {}, 0, false, {.shoot = true, .shootPressed = true, .confirmPressed = true}}}},
      {"W to aim up alone: up keeps the arrow, W aims without jumping",
       [](Controls& c) { return bindKey(c, 0, idx(K::AimUp), 0, "KeyW"); },
       {Kind::Swapped, idx(K::Up)},
       [](Controls& c) {
         // AimUp has no key to hand back here, so KeyW simply leaves Up and ArrowUp is left in its
         // first cell. The outcome still reports Swapped, naming Up as the action that lost the
         // key.
         c.cells(0, K::AimUp) = {"KeyW", ""};
         c.cells(0, K::Up) = {"ArrowUp", ""};
       },
       {{{"KeyW"}, {}, 0, false, {.moveY = -1, .menuY = -1}},
        {{"ArrowUp"},
         {},
         0,
         false,
         {.moveY = -1, .jump = true, .jumpPressed = true, .menuY = -1}}}},
      {"the two keys of one action trade places",
       [](Controls& c) { return bindKey(c, 0, idx(K::Dodge), 0, "KeyL"); },
       {Kind::Swapped, idx(K::Dodge)},
       [](Controls& c) {
         // Both cells belong to Dodge, so the swapped action reported is Dodge itself, and the
         // change is one of order, not of what the keys do.
         c.cells(0, K::Dodge) = {"KeyL", "ShiftLeft"};
       },
       {{{"ShiftLeft"}, {}, 0, false, {.dodgePressed = true}}}},
      {"player 2's key for player 1: bound, shown as taken, player 2's in a duel",
       [](Controls& c) { return bindKey(c, 0, idx(K::Shoot), 1, "Slash"); },
       {Kind::Bound, -1, true},
       [](Controls& c) {
         // Another player's key is never traded: taken is set, the swapped action stays -1 and
         // player 2's cells do not change. The same key then shoots for slot 0 when alone, but in
         // a duel it serves slot 1 and slot 0 gets an empty frame.
         c.cells(0, K::Shoot) = {"KeyJ", "Slash"};
       },
       {{{"Slash"}, {}, 0, false, shot},
        {{"Slash"}, {}, 0, true, {}},
        {{"Slash"}, {}, 1, true, shot}}},
      {"player 2 drop on a key of its own",
       [](Controls& c) { return bindKey(c, 1, idx(K::Drop), 0, "Numpad2"); },
       {Kind::Bound},
       [](Controls& c) {
         // In a duel the key reaches slot 1. With one keyboard player, slot 0 does not read player
         // 2's bindings, so the frame stays empty.
         c.cells(1, K::Drop) = {"Numpad2", ""};
       },
       {{{"Numpad2"}, {}, 1, true, {.drop = true}}, {{"Numpad2"}, {}, 0, false, {}}}},
      {"the key it already has changes nothing",
       [](Controls& c) { return bindKey(c, 0, idx(K::Jump), 0, "Space"); },
       {Kind::Ignored},
       [](Controls&) {},
       {}},
      {"a pad button of another action swaps",
       [](Controls& c) { return bindPadButton(c, idx(P::Jump), 0, 3); },
       {Kind::Swapped, idx(P::CycleRight)},
       [](Controls& c) {
         // Pad cells use -1 for empty, since 0 is a real button. Button 3 leaves the second cell
         // of CycleRight and button 0, which it replaces, takes that place.
         c.cells(P::Jump) = {3, -1};
         c.cells(P::CycleRight) = {5, 0};
       },
       // A still confirms in menus, whatever it does in play.
       {{{}, {3}, 0, false, jumped},
        {{}, {0}, 0, false, {.cycleRight = true, .confirmPressed = true}}}},
      {"the left trigger as a second dodge, read by its value",
       [](Controls& c) { return bindPadButton(c, idx(P::Dodge), 1, 6); },
       {Kind::Bound},
       [](Controls& c) {
         c.cells(P::Dodge) = {1, 6};
       },
       {}},
      {"clearing a cell moves the next one up",
       [](Controls& c) {
         // Removing Escape from cell 0 must not leave a gap, so KeyP moves down from cell 1.
         // Escape still reports backPressed afterwards but no longer pauses.
         clearKey(c, 0, idx(K::Pause), 0);
         return BindOutcome{Kind::Bound};
       },
       {Kind::Bound},
       [](Controls& c) {
         c.cells(0, K::Pause) = {"KeyP", ""};
       },
       {{{"Escape"}, {}, 0, false, {.backPressed = true}}}},
      {"reset after changes gives the defaults back",
       [](Controls& c) {
         bindKey(c, 0, idx(K::Jump), 0, "KeyJ");
         bindPadButton(c, idx(P::Shoot), 0, 0);
         c.stickAims = false;
         // Assigning the whole value also restores stickAims, which no binding call touches.
         c = defaultControls();
         return BindOutcome{Kind::Bound};
       },
       {Kind::Bound},
       [](Controls&) {},
       {{{"Space"}, {}, 0, false, {.jump = true, .jumpPressed = true, .confirmPressed = true}}}},
      {"no such player, action or cell, or no key code",
       [](Controls& c) {
         // Valid players and cells are 0 and 1, so 2 and -1 are refused, as are action indexes
         // equal to the counts, an empty code, a code with a space and button 17. The first call
         // that is not ignored is returned and fails the row.
         for (BindOutcome o :
              {bindKey(c, 2, 0, 0, "KeyZ"), bindKey(c, 0, KeyActionCount, 0, "KeyZ"),
               bindKey(c, 0, 0, 2, "KeyZ"), bindKey(c, 0, 0, -1, "KeyZ"), bindKey(c, 0, 0, 0, ""),
               bindKey(c, 0, 0, 0, "Key Z"), bindPadButton(c, 0, 0, 17),
               bindPadButton(c, PadActionCount, 0, 1)})
           if (o.kind != Kind::Ignored) return o;
         return BindOutcome{};
       },
       {Kind::Ignored},
       [](Controls&) {},
       {}},
  };
  for (const RebindCase& c : cases) {
    SCOPED_TRACE(c.name);
    Controls controls = defaultControls();
    const BindOutcome out = c.change(controls);
    EXPECT_EQ(out.kind, c.outcome.kind);
    EXPECT_EQ(out.swappedAction, c.outcome.swappedAction);
    EXPECT_EQ(out.taken, c.outcome.taken);
    Controls expected = defaultControls();
    c.expectCells(expected);
    // Comparing the complete bindings catches side effects in cells the row never mentions. For
    // refused changes it proves that nothing was written.
    EXPECT_EQ(controls, expected);
    for (const Press& p : c.presses) {
      SCOPED_TRACE(p.keys.empty() ? "pad" : p.keys.front());
      EXPECT_EQ(sampled(controls, p), p.expect);
    }
  }
}

TEST(Rebind, TriggersCountFromAFirmSqueeze) {
  Controls controls = defaultControls();
  bindPadButton(controls, idx(P::Dodge), 1, 6);
  for (const double value : {0.3, 0.6}) {
    InputHub hub;
    hub.setControls(controls);
    std::vector<double> flat = flatPads({TestPad{}});
    // Overwrites just the analogue value of button 6 in the flattened pad numbers; the pad itself
    // is built with no buttons held.
    flat[std::size_t(PadValueAt + 6)] = value;
    hub.setGamepads(flat, 1);
    // The comparison is strict: a value equal to TriggerShoot does not count as pressed.
    EXPECT_EQ(hub.sample(0, false).dodgePressed, value > TriggerShoot) << value;
  }
}

TEST(Rebind, EveryKeyServesOnePlayerInATwoKeyboardDuel) {
  // The default keys both players share: player 1 has them alone, player 2 in a duel.
  const Controls d = defaultControls();
  for (const char* code : {"ArrowLeft", "ArrowRight", "ArrowDown", "ArrowUp"}) {
    // Checks the premise first: the arrows must be bound for both players by default, or the duel
    // rows below would prove nothing about sharing.
    ASSERT_TRUE(bindsKey(d, 0, code) && bindsKey(d, 1, code)) << code;
  }
  const std::pair<const char*, InputFrame> cases[] = {
      {"ArrowLeft", {}},
      {"ArrowUp", {.menuY = -1}}, // the menu axis reads the arrows whoever has them
      {"ShiftRight", {}},
      {"Slash", {}},
  };
  // For each key, slot 0 must get exactly the listed frame, while slot 1 merely has to get
  // something. ArrowUp leaves slot 0 with the menu axis but no movement and no jump.
  for (const auto& [code, slotZero] : cases) {
    SCOPED_TRACE(code);
    InputHub hub;
    hub.keyDown(code);
    EXPECT_EQ(hub.sample(0, true), slotZero);
    EXPECT_NE(hub.sample(1, true), InputFrame{});
  }
  // Player 1's dodge is no longer player 2's cycle key as well.
  InputHub hub;
  hub.keyDown("ShiftRight");
  EXPECT_FALSE(hub.sample(0, false).dodgePressed);
}

TEST(Rebind, EitherKeyboardPlayerPausesTheDuel) {
  Controls controls = defaultControls();
  bindKey(controls, 1, idx(K::Pause), 0, "Backspace");
  InputHub hub;
  hub.setControls(controls);
  hub.keyDown("Backspace");
  // The key belongs to player 2, yet the pause shows up in slot 0's frame.
  EXPECT_TRUE(hub.sample(0, true).pausePressed);
  EXPECT_FALSE(hub.sample(0, false).pausePressed); // alone, player 2's keys do nothing
}

// The stick snaps to the nearest of sixteen directions, except that a mostly sideways push is
// levelled. (1, -0.3) is 16.7 degrees up and would snap to direction 15, and (-0.9, 0.35) would
// snap to 7, yet both aim flat. (0.2, -0.25) has length 0.32 and still falls inside the dead zone.
TEST(TouchStick, AimsInSixteenDirectionsWithADeadZone) {
  struct Case {
    const char* name;
    double x, y; // stick position
    double aimX, aimY;
  };
  const double d = std::sqrt(0.5);
  const Case cases[] = {
      {"straight up", 0, -1, 0, -1},
      {"up and a little right", 0.15, -0.9, AimDirs[12].x, AimDirs[12].y},
      {"up-right", 0.7, -0.7, d, -d},
      {"a sideways push with some lift aims level", 1, -0.3, 1, 0},
      {"a sideways push with some drop aims level", -0.9, 0.35, -1, 0},
      {"down-left", -0.6, 0.6, -d, d},
      {"inside the dead zone: no aim", 0.2, -0.25, 0, 0},
      {"centre", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    // With the default setting the stick aims on touch screens only, so without this call the aim
    // would stay at zero.
    hub.setTouchScreen(true);
    hub.setTouch({.moveX = c.x, .stickX = c.x, .stickY = c.y});
    const InputFrame f = hub.sample(0, false);
    EXPECT_NEAR(f.aimX, c.aimX, 1e-9);
    EXPECT_NEAR(f.aimY, c.aimY, 1e-9);
    // Movement gets the raw value, even inside the aim's dead zone: 0.2 still runs.
    EXPECT_EQ(f.moveX, c.x); // the stick still runs
  }
}

TEST(TouchStick, AimsOnTouchScreensUnlessSwitchedOff) {
  struct Case {
    bool touchScreen;
    // An unset value follows the touch screen flag; an explicit true or false overrides it.
    std::optional<bool> setting;
    bool aims;
  };
  const Case cases[] = {
      {true, std::nullopt, true}, {false, std::nullopt, false}, {true, false, false},
      {false, true, true},        {true, true, true},
  };
  for (const Case& c : cases) {
    InputHub hub;
    hub.setTouchScreen(c.touchScreen);
    Controls controls = defaultControls();
    controls.stickAims = c.setting;
    hub.setControls(controls);
    hub.setTouch({.stickX = 0, .stickY = -1});
    // The stick points straight up, so aimY is exactly -1 when the stick aims and the equality
    // yields the flag to compare.
    EXPECT_EQ(hub.sample(0, false).aimY == -1, c.aims)
        << c.touchScreen << " " << (c.setting ? int(*c.setting) : -1);
  }
}

} // namespace
} // namespace belvane
