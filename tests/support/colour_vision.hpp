#pragma once
// How a colour looks to someone who sees colour differently, and how far apart two colours look:
// the simulation of Machado, Oliveira and Fernandes (2009) at full severity, one 3 x 3 matrix per
// kind applied to linear sRGB, then CIELAB (D65) and the plain Euclidean distance ΔE76. About 40
// reads as clearly different at a glance, under about 15 as the same.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace belvane::test {

enum class Vision { Typical, Protanopia, Deuteranopia, Tritanopia };

inline std::string_view visionName(Vision v) {
  switch (v) {
  case Vision::Protanopia:
    return "protanopia";
  case Vision::Deuteranopia:
    return "deuteranopia";
  case Vision::Tritanopia:
    return "tritanopia";
  case Vision::Typical:
    break;
  }
  return "typical";
}

using Mat3 = std::array<std::array<double, 3>, 3>;

// Machado et al. 2009, severity 1.0, on linear RGB.
inline const Mat3& visionMatrix(Vision v) {
  static const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  static const Mat3 protanopia{{{0.152286, 1.052583, -0.204868},
                                {0.114503, 0.786281, 0.099216},
                                {-0.003882, -0.048116, 1.051998}}};
  static const Mat3 deuteranopia{{{0.367322, 0.860646, -0.227968},
                                  {0.280085, 0.672501, 0.047413},
                                  {-0.011820, 0.042940, 0.968881}}};
  static const Mat3 tritanopia{{{1.255528, -0.076749, -0.178779},
                                {-0.078411, 0.930809, 0.147602},
                                {0.004733, 0.691367, 0.303900}}};
  switch (v) {
  case Vision::Protanopia:
    return protanopia;
  case Vision::Deuteranopia:
    return deuteranopia;
  case Vision::Tritanopia:
    return tritanopia;
  case Vision::Typical:
    break;
  }
  return identity;
}

struct Lab {
  double l = 0, a = 0, b = 0;
};

// "#rrggbb" as seen with `v`, in CIELAB.
inline Lab seenAs(std::string_view hex, Vision v) {
  const long n = std::strtol(std::string(hex.substr(1)).c_str(), nullptr, 16);
  const auto linear = [](long byte) {
    const double c = double(byte) / 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const std::array<double, 3> rgb{linear((n >> 16) & 255), linear((n >> 8) & 255), linear(n & 255)};
  const Mat3& m = visionMatrix(v);
  std::array<double, 3> s{};
  for (std::size_t i = 0; i < 3; ++i)
    s[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
  const double x = (0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2]) / 0.95047;
  const double y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
  const double z = (0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2]) / 1.08883;
  const auto f = [](double t) {
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

inline double deltaE(const Lab& p, const Lab& q) {
  return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b);
}

// How far apart two "#rrggbb" colours look with `v`.
inline double seenApart(std::string_view p, std::string_view q, Vision v) {
  return deltaE(seenAs(p, v), seenAs(q, v));
}

} // namespace belvane::test
