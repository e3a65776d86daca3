// Constant tables: the lookups around them (theme wrap, unlock lists).
#include "game/model/constants.hpp"
#include "game/model/input_frame.hpp"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace belvane {
namespace {

// Tries the lookups over the constant tables at and just outside their ranges, then the zero state
// of a fresh InputFrame. What happens outside differs by lookup: a theme index wraps round, an
// unknown floor gives an empty list and an unknown arrow kind a null pointer.
TEST(FloorTheme, TakesTheIndexModuloFive) {
  struct Case {
    int index, row;
  };
  // Plain % in C++ keeps the sign, so -1 % 5 is -1; the row must come out non-negative, with -6
  // giving 4 because -6 + 10 = 4.
  const Case cases[] = {{0, 0}, {4, 4}, {7, 2}, {10, 0}, {-1, 4}, {-6, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(&floorTheme(c.index), &FloorThemes[c.row]) << c.index;
  }
  EXPECT_EQ(floorTheme(7).top, "#7a6ad4");
}

TEST(UnlocksByFloor, EachFloorAddsTheNextKind) {
  const std::vector<std::vector<std::string_view>> expected = {
      {"bolt"},
      {"bolt", "bomb"},
      {"bolt", "bomb", "frost"},
      {"bolt", "bomb", "frost", "pierce"},
      {"bolt", "bomb", "frost", "pierce", "seeker"},
  };
  for (int floor = 1; floor <= 5; ++floor) {
    const auto kinds = unlocksForFloor(floor);
    EXPECT_EQ(std::vector<std::string_view>(kinds.begin(), kinds.end()),
              expected[static_cast<std::size_t>(floor - 1)])
        << "floor " << floor;
  }
  EXPECT_TRUE(unlocksForFloor(0).empty());
  EXPECT_TRUE(unlocksForFloor(6).empty());
}

TEST(ArrowTable, LooksUpKinds) {
  // Fatal when null, since the next line dereferences the result.
  ASSERT_NE(findArrowSpec("pierce"), nullptr);
  EXPECT_EQ(findArrowSpec("pierce")->pierce, 4);
  EXPECT_EQ(findArrowSpec("bomb")->explode, 58);
  EXPECT_EQ(findArrowSpec("seeker")->homing, 320);
  EXPECT_EQ(findArrowSpec("laser"), nullptr);
}

TEST(DuelSettings, KnownGoalsAndCounts) {
  for (double v : {5.0, 10.0, 15.0, 25.0}) EXPECT_TRUE(isKillGoal(v)) << v;
  // 15.5 would pass as 15 if the value were cut to an integer first.
  for (double v : {0.0, 20.0, 15.5, -5.0}) EXPECT_FALSE(isKillGoal(v)) << v;
  EXPECT_TRUE(isAiCount(2));
  EXPECT_FALSE(isAiCount(3));
}

TEST(InputFrame, NeutralFrameIsAllZero) {
  // No initialiser here, so the zeros must come from the type itself.
  const InputFrame f;
  EXPECT_EQ(f.moveX, 0);
  EXPECT_EQ(f.menuY, 0);
  EXPECT_FALSE(f.jump || f.jumpPressed || f.jumpReleased || f.shoot || f.shootPressed ||
               f.dodgePressed || f.cycleLeft || f.cycleRight || f.pausePressed || f.drop ||
               f.confirmPressed || f.backPressed);
}

} // namespace
} // namespace belvane
