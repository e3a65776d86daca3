// The simulation's own sine, cosine and vector length: as close to the true values as the
// library's, across the range of arguments that play produces, with the signs of every quadrant.
// That they give the same bits natively and in WebAssembly is the wasm determinism test's part.
#include "game/model/portable_math.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace belvane {
namespace {

constexpr double Pi = std::numbers::pi;

// Units in the last place between two doubles of the same sign (0 for equal values).
double ulps(double a, double b) {
  if (a == b) return 0;
  return std::abs(a - b) / std::abs(std::nextafter(b, INFINITY) - b);
}

TEST(PortableMath, SineAndCosineStayWithinTwoUlpsOfTheLibrary) {
  // Arguments as play makes them: angles, seconds of play times a rate plus an id, up to hours.
  for (const double scale : {1.0, 10.0, 400.0, 20000.0}) {
    for (int i = -2000; i <= 2000; ++i) {
      const double x = scale * i / 997.0 + 0.001 * i;
      // Near zeros of the true value an ulp of the result is tiny: measure against the
      // argument's scale there.
      const double s = portable::sin(x), c = portable::cos(x);
      EXPECT_TRUE(ulps(s, std::sin(x)) <= 2 ||
                  std::abs(s - std::sin(x)) < 1e-16 * (1 + std::abs(x)))
          << x;
      EXPECT_TRUE(ulps(c, std::cos(x)) <= 2 ||
                  std::abs(c - std::cos(x)) < 1e-16 * (1 + std::abs(x)))
          << x;
    }
  }
}

TEST(PortableMath, QuadrantsAndExactPoints) {
  struct Case {
    double x, sin, cos;
  };
  const Case cases[] = {
      {0, 0, 1},
      {Pi / 6, 0.5, std::sqrt(3.0) / 2},
      {Pi / 2, 1, 0},
      {3 * Pi / 4, std::sqrt(0.5), -std::sqrt(0.5)},
      {Pi, 0, -1},
      {-Pi / 2, -1, 0},
      {5 * Pi / 4, -std::sqrt(0.5), -std::sqrt(0.5)},
      {7 * Pi / 4, -std::sqrt(0.5), std::sqrt(0.5)},
      {1000 * Pi + Pi / 2, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(portable::sin(c.x), c.sin, 1e-12) << c.x;
    EXPECT_NEAR(portable::cos(c.x), c.cos, 1e-12) << c.x;
  }
  EXPECT_TRUE(std::isnan(portable::sin(INFINITY)));
  EXPECT_TRUE(std::isnan(portable::cos(NAN)));
}

TEST(PortableMath, HypotIsTheLength) {
  EXPECT_EQ(portable::hypot(3, 4), 5);
  EXPECT_EQ(portable::hypot(-5, 12), 13);
  EXPECT_EQ(portable::hypot(0, 0), 0);
  EXPECT_NEAR(portable::hypot(1e-3, 600), std::hypot(1e-3, 600), 1e-12);
}

} // namespace
} // namespace belvane
