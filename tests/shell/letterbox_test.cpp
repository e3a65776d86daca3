#include "game/model/constants.hpp"
#include "game/shell/letterbox.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

struct Case {
  double cssW, cssH, ratio, maxScale;
  double backingW, backingH, scale, ox, oy;
};

TEST(Letterbox, FitsTheArenaAndCentresIt) {
  const Case cases[] = {
      {1920, 1080, 1, 2, 1920, 1080, 2, 0, 0},
      {1000, 1000, 1, 2, 1000, 1000, 1000.0 / 960, 0, 218.75},
      {960, 540, 3, 2, 1920, 1080, 2, 0, 0}, // a ratio of 3 counts as 2
      {960, 540, 0, 2, 960, 540, 1, 0, 0},   // unknown ratio counts as 1
      {0, 0, 1, 2, 1, 1, 1.0 / 960, 0, 0.21875},
      {2000, 540, 1, 2, 2000, 540, 1, 520, 0},
      {1280, 720, 1, 2, 1280, 720, 4.0 / 3, 0, 0}, // under the cap: the device's pixels
      {3840, 2160, 1, 0, 3840, 2160, 4, 0, 0},     // no cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cssW) + "x" + std::to_string(c.cssH));
    const ViewTransform v = letterbox(c.cssW, c.cssH, c.ratio, c.maxScale);
    EXPECT_DOUBLE_EQ(v.cw, c.backingW);
    EXPECT_DOUBLE_EQ(v.ch, c.backingH);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_NEAR(v.ox, c.ox, 1e-9);
    EXPECT_NEAR(v.oy, c.oy, 1e-9);
    EXPECT_DOUBLE_EQ(v.dw, c.cssW);
    EXPECT_DOUBLE_EQ(v.dh, c.cssH);
  }
}

// Past the cap the canvas keeps the window's shape at fewer pixels, the arena at exactly the
// capped scale and on whole pixels.
TEST(Letterbox, LargeScreensDrawTheArenaAtTheCappedScale) {
  const Case cases[] = {
      {3840, 2160, 1, 2, 1920, 1080, 2, 0, 0},
      {2560, 1440, 1, 2, 1920, 1080, 2, 0, 0},
      {1920, 1080, 2, 2, 1920, 1080, 2, 0, 0},
      {1440, 900, 2, 2, 1920, 1200, 2, 0, 60},   // 2880 x 1800 device pixels, 16:10
      {3840, 1600, 1, 2, 2592, 1080, 2, 336, 0}, // wider than 16:9: bars at the sides
      {2561, 1441, 1, 2, 1920, 1080, 2, 0, 0},   // odd sizes still give the arena every column
      {1707, 960, 1.5, 2, 1920, 1080, 2, 0, 0},  // a fractional ratio (2560 x 1440 pixels)
      {3840, 2160, 1, 1, 960, 540, 1, 0, 0},
      {3840, 2160, 1, 3, 2880, 1620, 3, 0, 0},
      {3840, 2160, 1, 2.5, 1920, 1080, 2, 0, 0}, // the largest whole multiple within the budget
      {1600, 900, 1, 1.5, 960, 540, 1, 0, 0},
      {1440, 810, 1, 1.5, 1440, 810, 1.5, 0, 0},   // within the budget: the device's pixels
      {3840, 2160, 1, 0.75, 720, 405, 0.75, 0, 0}, // a budget under one arena, as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cssW) + "x" + std::to_string(c.cssH) + " at " +
                 std::to_string(c.ratio));
    const ViewTransform v = letterbox(c.cssW, c.cssH, c.ratio, c.maxScale);
    EXPECT_DOUBLE_EQ(v.cw, c.backingW);
    EXPECT_DOUBLE_EQ(v.ch, c.backingH);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_DOUBLE_EQ(v.ox, c.ox);
    EXPECT_DOUBLE_EQ(v.oy, c.oy);
  }
}

// The game's own budget: a 1280 x 720 window keeps its pixels; larger screens draw the arena at
// its own size, which the page stretches by a whole factor on the common large screens.
TEST(Letterbox, TheGamesBudgetKeepsSmallWindowsAndDrawsLargeOnesAtTheArenasSize) {
  const Case cases[] = {
      {1280, 720, 1, MaxArenaScale, 1280, 720, 4.0 / 3, 0, 0},
      {1920, 1080, 1, MaxArenaScale, 960, 540, 1, 0, 0},
      {3840, 2160, 1, MaxArenaScale, 960, 540, 1, 0, 0},
      {1440, 900, 2, MaxArenaScale, 960, 600, 1, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cssW) + "x" + std::to_string(c.cssH));
    const ViewTransform v = letterbox(c.cssW, c.cssH, c.ratio);
    EXPECT_DOUBLE_EQ(v.cw, c.backingW);
    EXPECT_DOUBLE_EQ(v.ch, c.backingH);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_DOUBLE_EQ(v.oy, c.oy);
  }
}

// The budget changes how many pixels draw the arena, not where it shows: on the page the arena
// covers the same CSS box as at the device's full resolution (to within one canvas pixel), and
// a pointer maps to the same arena point.
TEST(Letterbox, TheCapKeepsTheArenaAndThePointerWhereTheyWere) {
  struct Window {
    double cssW, cssH, ratio;
  };
  const Window windows[] = {{3840, 2160, 1}, {2560, 1440, 1},  {1440, 900, 2},  {3840, 1600, 1},
                            {2561, 1441, 1}, {1707, 960, 1.5}, {1000, 2000, 2}, {5120, 1440, 1}};
  for (const Window& w : windows) {
    SCOPED_TRACE(std::to_string(w.cssW) + "x" + std::to_string(w.cssH) + " at " +
                 std::to_string(w.ratio));
    const ViewTransform full = letterbox(w.cssW, w.cssH, w.ratio, 0);
    for (const double budget : {2.0, MaxArenaScale}) {
      const ViewTransform capped = letterbox(w.cssW, w.cssH, w.ratio, budget);
      ASSERT_LT(capped.cw, full.cw);
      const double onePixel = capped.dw / capped.cw; // CSS pixels of one capped canvas pixel
      const auto cssX = [](const ViewTransform& v, double x) {
        return (x * v.scale + v.ox) * v.dw / v.cw;
      };
      const auto cssY = [](const ViewTransform& v, double y) {
        return (y * v.scale + v.oy) * v.dh / v.ch;
      };
      for (const double x : {0.0, ArenaW}) EXPECT_NEAR(cssX(capped, x), cssX(full, x), onePixel);
      for (const double y : {0.0, ArenaH}) EXPECT_NEAR(cssY(capped, y), cssY(full, y), onePixel);
      // A pointer on the arena's points maps back to them exactly, through either view.
      for (const Vec2 p : {Vec2{0, 0}, Vec2{480, 270}, Vec2{959.5, 539.5}, Vec2{123.25, 401}}) {
        const Vec2 back = capped.toArena(cssX(capped, p.x), cssY(capped, p.y));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
      }
      // And one CSS point lands on the same arena point in both, to within one canvas pixel.
      const Vec2 a = capped.toArena(w.cssW * 0.37, w.cssH * 0.61);
      const Vec2 b = full.toArena(w.cssW * 0.37, w.cssH * 0.61);
      EXPECT_NEAR(a.x, b.x, 1 / capped.scale);
      EXPECT_NEAR(a.y, b.y, 1 / capped.scale);
    }
  }
}

} // namespace
} // namespace belvane
