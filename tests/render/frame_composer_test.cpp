// Frame composition: the clear under the identity transform, the view transform, and which
// picture each screen gets; plus the menu backdrop.
#include "game/render/frame_composer.hpp"
#include "game/render/picture_list.hpp"
#include "tests/render/list_reader.hpp"
#include "tests/render/render_scene.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace belvane {
namespace {

using test::Command;
using test::decode;
using test::withOp;

// Counts how often the composer hands over to the designer. It also emits one rectangle, so a call
// leaves a trace in the list.
class CountingPainter final : public DesignerPainter {
public:
  void drawDesigner(DisplayList& list, ColourVision) const override {
    ++calls;
    list.fillRect(1, 2, 3, 4);
  }
  // Mutable because drawDesigner is const, yet has to record that it ran.
  mutable int calls = 0;
};

// A wide arena on a square canvas: 960 units at 1.0417 fill the 1000 pixels across, while 540
// units take about 562.5 of the height, leaving a bar of (1000 - 562.5) / 2 = 218.75 above and
// below.
FrameInput letterbox() {
  FrameInput f;
  f.view.scale = 1.0417;
  f.view.ox = 0;
  f.view.oy = 218.75;
  f.view.cw = 1000;
  f.view.ch = 1000;
  f.seconds = 12;
  f.shakeX = 4;
  f.shakeY = -3;
  return f;
}

TEST(FrameComposer, ClearsTheCanvasThenSetsTheViewWithSmoothing) {
  test::Scene scene;
  DisplayList list;
  list.fillRect(9, 9, 9, 9); // last frame's commands are dropped
  composeFrame(list, *scene, letterbox());
  const auto cmds = decode(list);
  ASSERT_GE(cmds.size(), 5u);
  // The order matters: a transform left from the previous frame would misplace the clear, so the
  // identity comes first and the rectangle is then measured in canvas pixels, bars included. The
  // view follows once the canvas is wiped.
  EXPECT_EQ(cmds[0].op, Op::SetTransform);
  EXPECT_EQ(cmds[0].args, (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(test::sameColor(cmds[1], hexColor("#08090c")));
  EXPECT_EQ(cmds[2].op, Op::FillRect);
  EXPECT_EQ(cmds[2].args, (std::vector<float>{0, 0, 1000, 1000}));
  EXPECT_EQ(cmds[3].op, Op::SetTransform);
  EXPECT_EQ(cmds[3].args, (std::vector<float>{1.0417f, 0, 0, 1.0417f, 0, 218.75f}));
  EXPECT_EQ(cmds[4].op, Op::Smoothing);
  EXPECT_EQ(cmds[4][0], 1);
}

TEST(FrameComposer, EachScreenGetsItsPicture) {
  struct Case {
    Screen screen;
    int picture; // the first Image command after the clear; -2 for none
    bool designer;
  };
  // The match pictures expect index 16 because the scene's background is "crypt"; the menu screens
  // show the backdrop whatever the scene's background is.
  const Case cases[] = {
      {Screen::Menu, 22, false},    {Screen::How, 22, false},     {Screen::Lobby, 22, false},
      {Screen::Options, 22, false}, {Screen::Playing, 16, false}, {Screen::Paused, 16, false},
      {Screen::Results, 16, false}, {Screen::Editor, -2, true},
  };
  for (const Case& c : cases) {
    test::Scene scene;
    scene->screen = c.screen;
    // A new painter for each case, so its count starts at zero and a call made for one screen
    // cannot be charged to another.
    CountingPainter painter;
    FrameInput frame = letterbox();
    frame.designer = &painter;
    DisplayList list;
    composeFrame(list, *scene, frame);
    const auto cmds = decode(list);
    const auto images = withOp(cmds, Op::Image);
    if (c.picture == -2) {
      EXPECT_TRUE(images.empty()) << screenId(c.screen);
    } else {
      ASSERT_FALSE(images.empty()) << screenId(c.screen);
      EXPECT_EQ(int(images[0][0]), c.picture) << screenId(c.screen);
    }
    EXPECT_EQ(painter.calls, c.designer ? 1 : 0) << screenId(c.screen);
    // The match picture carries the shake, moved to whole pixels of the screen (4 units at
    // 1.0417 pixels a unit: 4 pixels; −3: −3 pixels); the backdrop does not shake.
    const auto shifts = withOp(cmds, Op::Translate);
    // The list holds arena units, so the shift is multiplied by the scale to get pixels back: 4 x
    // 1.0417 = 4.17 rounds to 4 pixels and is stored as 4 / 1.0417 = 3.84 units. The emptiness
    // test comes first because a screen may emit no Translate.
    const bool shaken = !shifts.empty() && std::abs(shifts[0][0] * 1.0417f - 4) < 1e-4f &&
                        std::abs(shifts[0][1] * 1.0417f + 3) < 1e-4f;
    EXPECT_EQ(shaken, c.picture == 16) << screenId(c.screen);
  }
}

TEST(FrameComposer, EditorWithoutADesignerShowsTheClearedCanvas) {
  test::Scene scene;
  scene->screen = Screen::Editor;
  DisplayList list;
  composeFrame(list, *scene, letterbox());
  // Five commands are just the opening sequence: identity, clear colour, clearing rectangle, view
  // transform and smoothing. A null designer must add nothing to them.
  EXPECT_EQ(decode(list).size(), 5u);
}

TEST(TitleBackdrop, PictureVeilAndDriftingLight) {
  DisplayList list;
  test::Scene scene;
  scene->screen = Screen::Menu;
  FrameInput frame = letterbox();
  frame.seconds = 5;
  composeFrame(list, *scene, frame);
  const auto cmds = decode(list);
  const auto images = withOp(cmds, Op::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(int(images[0][0]), backgroundIndex("title"));
  // An Image command carries its fallback colour after the picture index and the box, hence
  // operand 5.
  EXPECT_TRUE(test::sameColor(images[0], hexColor("#08090c"), 5));
  EXPECT_EQ(test::countColor(cmds, Op::FillColor, rgba(8, 9, 12, 0.42f)), 1);
  const auto arcs = withOp(cmds, Op::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  // The light drifts sideways with the clock: at 5 seconds its centre is 180 + 20 sin(1.5), about
  // 199.95, while its height and radius stay fixed.
  EXPECT_NEAR(arcs[0][0], 180 + 20 * std::sin(0.3 * 5), 1e-4);
  EXPECT_EQ(arcs[0][1], 120);
  EXPECT_EQ(arcs[0][2], 160);
}

} // namespace
} // namespace belvane
