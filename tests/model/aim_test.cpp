// Aim directions: the nearest-direction rule with its half-step rounding, the index wrap of
// aimVector and the radial deadzone.
#include "game/model/aim.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace belvane {
namespace {

constexpr double Pi = std::numbers::pi;

Vec2 atSteps(double halfSteps) { // angle in sixteenths of a half turn (11.25 deg each)
  const double a = halfSteps * Pi / 16;
  return {std::cos(a), std::sin(a)};
}

TEST(AimDirs, AreTheSixteenUnitVectorsInOrder) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(AimDirs[i].x, std::cos(i * Pi / 8), 1e-15) << i;
    EXPECT_NEAR(AimDirs[i].y, std::sin(i * Pi / 8), 1e-15) << i;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(EvenAimDirs[i], AimDirs[2 * i]);
}

TEST(AimIndex, NearestDirection) {
  struct Case {
    double x, y;
    int want;
  };
  const Case cases[] = {
      {1, 0, 0},  {0, 1, 4},      {-1, 0, 8},    {0, -1, 12},    {1, -1, 14},
      {0, 0, 0},  {1, 1, 2},      {-1, 1, 6},    {-1, -1, 10},   {5, 0.1, 0},
      {-3, 0, 8}, {-1, -1e-9, 8}, {-1, 1e-9, 8}, {1e-300, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(aimIndex(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(AimIndex, HalfStepsRoundUp) {
  // Angles exactly halfway between two directions, in half steps of 11.25 deg. y grows
  // downwards, so +1 is 11.25 deg below the horizontal.
  struct Case {
    double halfSteps;
    int want;
  };
  const Case cases[] = {
      {1, 1},   // 0.5 -> 1
      {-1, 0},  // -0.5 -> 0 (11.25 deg above the horizontal)
      {3, 2},   // 1.5 -> 2
      {-3, 15}, // -1.5 -> -1
      {5, 3},   // 2.5 -> 3
      {7, 4},   // 3.5 -> 4
      {-7, 13}, // -3.5 -> -3
      {-15, 9}, // -7.5 -> -7
  };
  for (const Case& c : cases) {
    const Vec2 v = atSteps(c.halfSteps);
    EXPECT_EQ(aimIndex(v.x, v.y), c.want) << c.halfSteps;
  }
}

TEST(SnapAim, GivesTheDirectionAndItsUnitVector) {
  const SnappedAim s = snapAim(3, 2.9);
  EXPECT_EQ(s.dir, 2);
  EXPECT_EQ(s.x, AimDirs[2].x);
  EXPECT_EQ(s.y, AimDirs[2].y);
}

TEST(AimVector, WrapsAnyNumber) {
  struct Case {
    double index;
    int want;
  };
  const Case cases[] = {{-1, 15}, {17, 1},   {3.9, 3},      {-0.5, 0}, {-1.7, 15},   {16, 0},
                        {-16, 0}, {-17, 15}, {1e15 + 3, 3}, {NAN, 0},  {INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(aimVector(c.index), AimDirs[c.want]) << c.index;
}

TEST(ApplyDeadzone, CutsBelowTheThresholdAndRescalesAbove) {
  struct Case {
    double x, y, wantX, wantY;
  };
  const Case cases[] = {
      {0.1, 0.1, 0, 0},             // length 0.141 < 0.16
      {1, 0, 1, 0},                 // full deflection stays full
      {0.58, 0, 0.5, 0},            // (0.58 - 0.16) / 0.84
      {0, -0.16, 0, 0},             // exactly at the threshold: zero length
      {0, 0, 0, 0},                 // no division by zero
      {-0.6, 0.8, -0.6, 0.8},       // unit length keeps its direction and length
      {2, 0, 2.190476190476190, 0}, // longer than 1 stays longer
  };
  for (const Case& c : cases) {
    const Vec2 v = applyDeadzone(c.x, c.y);
    EXPECT_NEAR(v.x, c.wantX, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(v.y, c.wantY, 1e-12) << c.x << "," << c.y;
  }
  const Vec2 custom = applyDeadzone(0.3, 0, 0.25);
  EXPECT_NEAR(custom.x, (0.3 - 0.25) / 0.75, 1e-12);
}

TEST(PressedEdge, OnlyOnTheDownEdge) {
  EXPECT_TRUE(pressedEdge(true, false));
  EXPECT_FALSE(pressedEdge(true, true));
  EXPECT_FALSE(pressedEdge(false, false));
  EXPECT_FALSE(pressedEdge(false, true));
}

} // namespace
} // namespace belvane
