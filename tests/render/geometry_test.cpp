// Wrap copies, rounded-rectangle paths and colour texts: the small pieces every layer uses.
#include "game/render/css_color.hpp"
#include "game/render/round_rect.hpp"
#include "game/render/wrap_offsets.hpp"
#include "tests/render/list_reader.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace belvane {
namespace {

using test::Command;
using test::decode;
using test::withOp;

// A box gets a copy one arena width or height away when it comes nearer to an edge than the
// margin. Both comparisons are strict: x = 63 is copied at margin 64 and x = 64 is not; on the
// right, 874 + 22 = 896 equals 960 - 64 and is not copied either.
TEST(WrapOffsets, CopiesOnTheFarSideOfEachNearEdge) {
  using Offsets = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    double x, y, w, h, margin;
    Offsets expected;
  };
  const Case cases[] = {
      {"middle", 400, 200, 22, 36, 64, {{0, 0}}},
      {"across the left edge", -11, 200, 22, 36, 64, {{0, 0}, {960, 0}}},
      {"within the margin of the left edge", 63, 200, 22, 36, 64, {{0, 0}, {960, 0}}},
      {"just outside the left margin", 64, 200, 22, 36, 64, {{0, 0}}},
      {"right edge", 900, 200, 22, 36, 64, {{0, 0}, {-960, 0}}},
      {"just outside the right margin", 874, 200, 22, 36, 64, {{0, 0}}},
      {"bottom edge", 400, 500, 22, 36, 64, {{0, 0}, {0, -540}}},
      {"top-left corner", 5, 5, 22, 36, 64, {{0, 0}, {0, 540}, {960, 0}, {960, 540}}},
      {"bottom-right corner", 930, 520, 22, 36, 64, {{0, 0}, {0, -540}, {-960, 0}, {-960, -540}}},
      {"enemy margin", 40, 200, 28, 24, 48, {{0, 0}, {960, 0}}},
      {"arrow margin", 40, 200, 14, 6, 28, {{0, 0}}},
  };
  for (const Case& c : cases) {
    Offsets got;
    for (const WrapOffset& o : wrapOffsets(c.x, c.y, c.w, c.h, c.margin)) got.push_back({o.x, o.y});
    // The comparison includes the order: the box's own place comes first, and the vertical offset
    // varies before the horizontal one.
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(RoundRectPath, ClosedPathWithTheRadiusLimitedByTheBox) {
  struct Case {
    float w, h, radius, expected;
  };
  // The radius is held to half the shorter side and to zero from below: a height of 4 allows 2, a
  // width of 6 allows 3, and -2 becomes 0.
  const Case cases[] = {{100, 18, 5, 5}, {100, 4, 5, 2}, {6, 40, 5, 3}, {100, 18, -2, 0}};
  for (const Case& c : cases) {
    DisplayList list;
    roundRectPath(list, 10, 20, c.w, c.h, c.radius);
    const auto cmds = decode(list);
    ASSERT_EQ(cmds.front().op, Op::BeginPath);
    EXPECT_EQ(cmds.back().op, Op::ClosePath);
    const auto arcs = withOp(cmds, Op::Arc);
    // Four arcs are expected even at radius 0, so the path keeps the same commands for every box.
    ASSERT_EQ(arcs.size(), 4u);
    for (const Command& a : arcs) EXPECT_FLOAT_EQ(a[2], c.expected) << c.w << "x" << c.h;
    // The corners' centres sit the radius inside the box.
    EXPECT_FLOAT_EQ(arcs[0][0], 10 + c.w - c.expected);
    // The arcs run from a right-hand corner through a bottom one to a left-hand one. For the 100 x
    // 18 box with radius 5 the three values checked are 105, 33 and 15.
    EXPECT_FLOAT_EQ(arcs[1][1], 20 + c.h - c.expected);
    EXPECT_FLOAT_EQ(arcs[3][0], 10 + c.expected);
  }
}

TEST(CssColor, ReadsTheGamesColourTexts) {
  struct Case {
    const char* text;
    Color expected;
  };
  // Accepted forms are hex, rgb() and rgba() with or without blanks, and a bare triple, which
  // counts as opaque. Text that cannot be read, the empty one included, gives opaque black.
  const Case cases[] = {{"#c96b56", {201, 107, 86, 1}},
                        {"rgba(8,9,12,0.28)", {8, 9, 12, 0.28f}},
                        {"rgba(255, 80, 60, 0.35)", {255, 80, 60, 0.35f}},
                        {"rgb(142,207,224)", {142, 207, 224, 1}},
                        {"70,160,255", {70, 160, 255, 1}},
                        {"teal", {0, 0, 0, 1}},
                        {"", {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    const Color got = parseCssColor(c.text);
    EXPECT_EQ(got.r, c.expected.r) << c.text;
    EXPECT_EQ(got.g, c.expected.g) << c.text;
    EXPECT_EQ(got.b, c.expected.b) << c.text;
    // The channels are whole numbers and compared exactly; the opacity is a decimal fraction and
    // needs a tolerance.
    EXPECT_NEAR(got.a, c.expected.a, 1e-5) << c.text;
  }
}

} // namespace
} // namespace belvane
