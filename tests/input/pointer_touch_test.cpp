// The pointer record, mouse aim through the letterbox view, and the touch record's aim and
// movement.
#include "game/input/input_hub.hpp"
#include "input_test_support.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace belvane {
namespace {

// Drives the hub's pointer, mouse-aim and touch entry points with small scripted events and checks
// the recorded state or the sampled input frame. Pointer events arrive in CSS pixels, and setView
// supplies the transform that maps them to arena units. applyMouseAim then compares the mapped
// point with the archer's origin and may store an override, which sample(0, ...) reads when it
// builds the frame. The order therefore matters: set the view, send pointer events, apply the aim,
// then sample. Tables build a new hub for every row, so no held button or earlier pointer position
// leaks between rows.
constexpr double Eps = 1e-9;

// A button stays held after an up event when its bit is in the remaining mask (1 primary, 2
// secondary) and it is not the button just released. Releasing the middle button with mask 0
// therefore clears both flags, while releasing the primary clears it even though the mask still
// reports bit 1.
TEST(InputPointer, ButtonsFollowDownAndUp) {
  struct Case {
    const char* name;
    bool down, right;    // held before
    int button, buttons; // the pointer-up event
    bool downAfter, rightAfter;
  };
  const Case cases[] = {
      {"primary released, secondary still held", true, true, 0, 2, false, true},
      {"secondary released, primary still held", true, true, 2, 1, true, false},
      {"middle released, both still held", true, true, 1, 3, true, true},
      {"cancel with nothing held", true, true, -1, 0, false, false},
      {"middle released, nothing else held", true, true, 1, 0, false, false},
      {"primary released, primary bit still reported", true, false, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    if (c.down) hub.pointerDown(1, 2, 0);
    // This second press happens at (3, 4), so the x expected below is 3 when it ran and 1 when
    // only the first press did.
    if (c.right) hub.pointerDown(3, 4, 2);
    hub.pointerUp(c.button, c.buttons);
    EXPECT_EQ(hub.mouse().down, c.downAfter);
    EXPECT_EQ(hub.mouse().right, c.rightAfter);
    EXPECT_EQ(hub.mouse().x, c.right ? 3 : 1); // a release does not move the pointer
  }
}

TEST(InputPointer, DownMovesThePointerAndMarksItInGame) {
  InputHub hub;
  EXPECT_FALSE(hub.mouse().inGame);
  hub.pointerDown(12.5, 40, 1); // middle button: position only
  EXPECT_FALSE(hub.mouse().down);
  EXPECT_FALSE(hub.mouse().right);
  EXPECT_TRUE(hub.mouse().inGame);
  EXPECT_EQ(hub.mouse().x, 12.5);
  EXPECT_EQ(hub.mouse().y, 40);
  // A non-finite coordinate is stored as 0 without discarding the event: y still takes the new
  // value 7.
  hub.pointerMove(std::numeric_limits<double>::quiet_NaN(), 7);
  EXPECT_EQ(hub.mouse().x, 0);
  EXPECT_EQ(hub.mouse().y, 7);
}

// A 960 x 540 view shown at 1:1 in CSS pixels with a backing store of twice that.
ViewTransform hiDpiView() {
  // The backing scale and the view scale cancel out. CSS x 240 becomes 240 * 1920 / 960 = 480
  // backing pixels, and 480 / 2 = 240 arena units, so tests using this view can write arena
  // coordinates directly as pointer positions.
  return {.scale = 2, .ox = 0, .oy = 0, .cw = 1920, .ch = 1080, .dw = 960, .dh = 540};
}

// The middle of the 960 x 540 arena, passed as the point the archer aims from; expected directions
// are measured from here, with y growing downwards.
const Vec2 origin{480, 270};

TEST(InputMouseAim, ConditionsForAnOverride) {
  struct Case {
    const char* name;
    bool playing;
    bool archer;
    int pads;
    bool moved; // the pointer moved over the canvas at all
    // A held button normally forces an override even without movement. The gamepad row sets it to
    // show that a connected pad rules out mouse aim all the same.
    bool buttonHeld;
    bool overridden;
  };
  const Case cases[] = {
      {"moving pointer in play", true, true, 0, true, false, true},
      {"not playing", false, true, 0, true, false, false},
      {"no local archer", true, false, 0, true, false, false},
      {"a gamepad connected", true, true, 1, true, true, false},
      {"pointer never over the canvas", true, true, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    hub.setView(hiDpiView());
    // A count of 0 gives an empty list, so those rows run with no pad connected.
    givePads(hub, std::vector<TestPad>(std::size_t(c.pads)));
    if (c.moved) hub.pointerMove(700, 270);
    if (c.buttonHeld) hub.pointerDown(700, 270, 0);
    hub.applyMouseAim(c.playing, c.archer ? std::optional<Vec2>(origin) : std::nullopt);
    EXPECT_EQ(hub.aimOverride().has_value(), c.overridden);
  }
}

TEST(InputMouseAim, RestingMouseLeavesNoOverrideAndAClickAimsAndFires) {
  InputHub hub;
  hub.setView(hiDpiView());
  hub.pointerMove(240, 270 + 100); // arena (240, 370): down-left of the archer
  hub.applyMouseAim(true, origin);
  ASSERT_TRUE(hub.aimOverride());
  // From the origin the pointer is 240 left and 100 down, an angle of about 157.4 degrees. Divided
  // by 22.5 degrees per step that is 6.99, which rounds to direction 7.
  EXPECT_EQ(snapAim(hub.aimOverride()->x, hub.aimOverride()->y).dir, 7);

  hub.applyMouseAim(true, origin); // resting
  EXPECT_FALSE(hub.aimOverride());
  // With no override, no pad and no touch aim, the frame carries a zero aim vector instead of
  // repeating the last direction.
  const InputFrame resting = hub.sample(0, false);
  EXPECT_EQ(resting.aimX, 0);
  EXPECT_EQ(resting.aimY, 0);

  // The press lands on the same spot, so there is no movement to count; the held button alone
  // brings the override back.
  hub.pointerDown(240, 270 + 100, 0);
  hub.applyMouseAim(true, origin);
  const InputFrame f = hub.sample(0, false);
  EXPECT_TRUE(f.shootPressed);
  EXPECT_EQ(aimIndex(f.aimX, f.aimY), 7);
  EXPECT_NEAR(std::hypot(f.aimX, f.aimY), 1, Eps);
}

// The distance is the straight-line length in CSS pixels, and exactly 5 is enough: (3, 4) passes
// although neither axis reaches 5. The view doubles the backing pixels, so a move of 4 would be 8
// if it were measured there, and the first row would fail.
TEST(InputMouseAim, NeedsFiveCssPixelsOfMovement) {
  struct Case {
    double dx, dy;
    bool overridden;
  };
  const Case cases[] = {{4, 0, false}, {3, 4, true}, {0, -4.9, false}, {6, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    InputHub hub;
    hub.setView(hiDpiView());
    hub.pointerMove(100, 100);
    hub.applyMouseAim(true, origin);
    // This first override sets the reference position (100, 100) from which the next move is
    // measured.
    ASSERT_TRUE(hub.aimOverride());
    hub.pointerMove(100 + c.dx, 100 + c.dy);
    hub.applyMouseAim(true, origin);
    EXPECT_EQ(hub.aimOverride().has_value(), c.overridden);
  }
}

TEST(InputMouseAim, TargetThroughTheViewAndFlattening) {
  // 1000 x 1000 CSS window at ratio 1: scale 1000/960, bars of 218.75 pixels above and below.
  const double s = 1000.0 / 960.0;
  const ViewTransform letterbox{
      .scale = s, .ox = 0, .oy = 218.75, .cw = 1000, .ch = 1000, .dw = 1000, .dh = 1000};
  struct Case {
    const char* name;
    ViewTransform view;
    double ax, ay; // arena point under the pointer
    int dir;
  };
  const Case cases[] = {
      {"straight below", letterbox, 480, 400, 4},
      {"straight above", hiDpiView(), 480, 100, 12},
      {"slightly above, far right: flattened", hiDpiView(), 480 + 50, 270 - 11, 0},
      {"slightly above, far left: flattened", hiDpiView(), 480 - 50, 270 + 11, 8},
      {"slightly above, near: not flattened", hiDpiView(), 480 + 30, 270 - 11, 15},
      {"12 units above is not slight", letterbox, 480 + 45, 270 - 12, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    hub.setView(c.view);
    // CSS pixels of the arena point: arena * scale + offset, back to CSS by dw / cw.
    const double cssX = (c.ax * c.view.scale + c.view.ox) * c.view.dw / c.view.cw;
    // For the first row this gives 400 * 1000 / 960 + 218.75, about 635.42 CSS pixels, with x at
    // 500. Leaving the bar offset out of the inverse mapping would move the target up by 210 arena
    // units.
    const double cssY = (c.ay * c.view.scale + c.view.oy) * c.view.dh / c.view.ch;
    hub.pointerDown(cssX, cssY, 0);
    hub.applyMouseAim(true, origin);
    ASSERT_TRUE(hub.aimOverride());
    EXPECT_EQ(aimIndex(hub.aimOverride()->x, hub.aimOverride()->y), c.dir);
  }
}

TEST(InputMouseAim, OriginIsCentreAndFortyPercentDown) {
  // For a 22 x 36 box at (100, 200): x is 100 + 22 / 2 = 111 and y is 200 + 0.4 * 36 = 214.4.
  const Vec2 o = InputHub::aimOrigin(100, 200, 22, 36);
  EXPECT_NEAR(o.x, 111, Eps);
  EXPECT_NEAR(o.y, 214.4, Eps);
}

TEST(InputMouseAim, OverrideIsClearedEachCall) {
  InputHub hub;
  hub.setView(hiDpiView());
  hub.pointerDown(100, 100, 0);
  hub.applyMouseAim(true, origin);
  ASSERT_TRUE(hub.aimOverride());
  // The button is still held, so the playing flag is the one thing that changed. The call has to
  // drop the earlier override, not merely decline to set a new one.
  hub.applyMouseAim(false, origin);
  EXPECT_FALSE(hub.aimOverride());
}

// Mouse override beats touch aim, and touch aim beats the pad's right stick. The stick row also
// shows the rescaled dead zone: 0.9 gives (0.9 - 0.32) / 0.68, about 0.853. No row combines a pad
// with the mouse, because a connected pad prevents the override from being set.
TEST(InputTouch, AimPrecedence) {
  struct Case {
    const char* name;
    bool rightStick; // pad right stick deflected right
    bool touchAim;   // touch aim straight up
    bool mouseAim;   // override straight down
    double aimX, aimY;
  };
  const Case cases[] = {
      {"touch aim replaces the stick", true, true, false, 0, -1},
      {"stick alone", true, false, false, (0.9 - 0.32) / 0.68, 0},
      {"mouse override wins over touch", false, true, true, 0, 1},
      {"touch alone", false, true, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputHub hub;
    hub.setView(hiDpiView());
    if (c.rightStick) givePads(hub, {{.axes = {0, 0, 0.9, 0}}});
    if (c.touchAim) hub.setTouch({.aimX = 0, .aimY = -1});
    if (c.mouseAim) {
      hub.pointerDown(480, 500, 0); // arena (480, 500): straight below the origin
      hub.applyMouseAim(true, origin);
    }
    const InputFrame f = hub.sample(0, false);
    EXPECT_NEAR(f.aimX, c.aimX, Eps);
    EXPECT_NEAR(f.aimY, c.aimY, Eps);
  }
}

// The override was taken before a pad joined: slot 0 now aims with the pad.
TEST(InputMouseAim, OverrideIgnoredOnceSlotZeroHasAPad) {
  InputHub hub;
  hub.setView(hiDpiView());
  hub.pointerMove(480, 500);
  hub.applyMouseAim(true, origin);
  ASSERT_TRUE(hub.aimOverride());
  // The stored override points straight down and the stick points left, so a negative aimX with
  // aimY at 0 can only come from the pad.
  givePads(hub, {{.axes = {0, 0, -0.9, 0}}});
  const InputFrame f = hub.sample(0, false);
  EXPECT_LT(f.aimX, 0);
  EXPECT_EQ(f.aimY, 0);
}

TEST(InputTouch, NonFiniteNumbersReadAsZero) {
  InputHub hub;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fields are cleaned one by one: the NaN values become 0 while jump and aimY survive, leaving an
  // aim of (0, 1), straight down.
  hub.setTouch({.moveX = nan, .jump = true, .aimX = nan, .aimY = 1});
  EXPECT_EQ(hub.touch().moveX, 0);
  const InputFrame f = hub.sample(0, false);
  EXPECT_EQ(f.moveX, 0);
  EXPECT_TRUE(f.jump);
  EXPECT_EQ(f.aimX, 0);
  EXPECT_EQ(f.aimY, 1);
}

} // namespace
} // namespace belvane
