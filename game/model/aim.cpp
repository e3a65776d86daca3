#include "game/model/aim.hpp"

#include <cmath>
#include <numbers>

namespace belvane {

namespace {
// ((i mod 16) + 16) mod 16 on a whole number held in a double, so no value can overflow.
int wrap16(double whole) {
  const double m = std::fmod(std::fmod(whole, 16.0) + 16.0, 16.0);
  return static_cast<int>(m);
}
} // namespace

int aimIndex(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return 0;
  const double a = std::atan2(y, x); // atan2(0, 0) = 0
  const double q = a / (std::numbers::pi / 8);
  // Nearest integer, a half rounding towards positive infinity.
  double k = std::floor(q);
  if (q - k >= 0.5) k += 1;
  return wrap16(k);
}

SnappedAim snapAim(double x, double y) {
  const int dir = aimIndex(x, y);
  const Vec2 v = AimDirs[static_cast<std::size_t>(dir)];
  return {v.x, v.y, dir};
}

Vec2 aimVector(double index) {
  if (!std::isfinite(index)) return AimDirs[0];
  return AimDirs[static_cast<std::size_t>(wrap16(std::trunc(index)))];
}

Vec2 applyDeadzone(double x, double y, double threshold) {
  const double r = std::sqrt(x * x + y * y);
  if (!(r >= threshold) || r == 0) return {0, 0};
  const double scale = (r - threshold) / (1 - threshold) / r;
  return {x * scale, y * scale};
}

} // namespace belvane
