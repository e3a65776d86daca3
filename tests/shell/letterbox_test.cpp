#include "game/shell/letterbox.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

TEST(Letterbox, FitsTheArenaAndCentresIt) {
  struct Case {
    double cssW, cssH, ratio;
    double backingW, backingH, scale, ox, oy;
  };
  const Case cases[] = {
      {1920, 1080, 1, 1920, 1080, 2, 0, 0},   {1000, 1000, 1, 1000, 1000, 1000.0 / 960, 0, 218.75},
      {960, 540, 3, 1920, 1080, 2, 0, 0}, // a ratio of 3 counts as 2
      {960, 540, 0, 960, 540, 1, 0, 0},   // unknown ratio counts as 1
      {0, 0, 1, 1, 1, 1.0 / 960, 0, 0.21875}, {2000, 540, 1, 2000, 540, 1, 520, 0},
  };
  for (const Case& c : cases) {
    const ViewTransform v = letterbox(c.cssW, c.cssH, c.ratio);
    EXPECT_DOUBLE_EQ(v.cw, c.backingW) << c.cssW << "x" << c.cssH;
    EXPECT_DOUBLE_EQ(v.ch, c.backingH);
    EXPECT_DOUBLE_EQ(v.scale, c.scale);
    EXPECT_NEAR(v.ox, c.ox, 1e-9);
    EXPECT_NEAR(v.oy, c.oy, 1e-9);
    EXPECT_DOUBLE_EQ(v.dw, c.cssW);
  }
}

} // namespace
} // namespace belvane
