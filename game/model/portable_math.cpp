#include "game/model/portable_math.hpp"

#include <cmath>

namespace belvane::portable {

namespace {

// pi/2 in three parts: the first two have their low bits zero, so n * part is exact for the
// quadrant counts that |x| up to about 1e6 gives, and the reduction keeps full precision.
constexpr double TwoOverPi = 6.36619772367581382433e-01;
constexpr double HalfPi1 = 1.57079632673412561417e+00;
constexpr double HalfPi2 = 6.07710050630396597660e-11;
constexpr double HalfPi3 = 2.02226624871116645580e-21;

// Polynomial approximations on [-pi/4, pi/4] (the classic minimax coefficients).
double sinKernel(double r) {
  const double z = r * r;
  const double p =
      -1.66666666666666324348e-01 +
      z * (8.33333333332248946124e-03 +
           z * (-1.98412698298579493134e-04 +
                z * (2.75573137070700676789e-06 +
                     z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
  return r + r * z * p;
}

double cosKernel(double r) {
  const double z = r * r;
  const double p =
      4.16666666666666019037e-02 +
      z * (-1.38888888888741095749e-03 +
           z * (2.48015872894767294178e-05 +
                z * (-2.75573143513906633035e-07 +
                     z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
  const double half = 0.5 * z;
  const double w = 1.0 - half;
  return w + (((1.0 - w) - half) + z * z * p);
}

// x = n * pi/2 + r with |r| <= about pi/4; returns n mod 4.
int reduce(double x, double& r) {
  const double n = std::floor(x * TwoOverPi + 0.5);
  r = ((x - n * HalfPi1) - n * HalfPi2) - n * HalfPi3;
  const double quadrant = n - 4.0 * std::floor(n / 4.0);
  return static_cast<int>(quadrant);
}

} // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x; // NaN
  double r = 0;
  switch (reduce(x, r)) {
  case 0:
    return sinKernel(r);
  case 1:
    return cosKernel(r);
  case 2:
    return -sinKernel(r);
  default:
    return -cosKernel(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  double r = 0;
  switch (reduce(x, r)) {
  case 0:
    return cosKernel(r);
  case 1:
    return -sinKernel(r);
  case 2:
    return -cosKernel(r);
  default:
    return sinKernel(r);
  }
}

double hypot(double x, double y) {
  return std::sqrt(x * x + y * y);
}

} // namespace belvane::portable
