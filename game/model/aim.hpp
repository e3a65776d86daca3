#pragma once
// The 16 aim directions and the rules that snap any stick, mouse or AI vector onto them, plus
// the stick deadzone and the press-edge test used by the input samplers.
#include <array>

namespace belvane {

struct Vec2 {
  double x = 0;
  double y = 0;
  bool operator==(const Vec2&) const = default;
};

// Entry i is (cos(i * 22.5 deg), sin(i * 22.5 deg)); y grows downwards, so 0 is right, 4 down,
// 8 left and 12 up.
inline constexpr double AimC1 = 0.92387953251128674; // cos 22.5 deg
inline constexpr double AimS1 = 0.38268343236508978; // sin 22.5 deg
inline constexpr double AimH = 0.70710678118654757;  // cos 45 deg
inline constexpr std::array<Vec2, 16> AimDirs{{
    {1, 0},
    {AimC1, AimS1},
    {AimH, AimH},
    {AimS1, AimC1},
    {0, 1},
    {-AimS1, AimC1},
    {-AimH, AimH},
    {-AimC1, AimS1},
    {-1, 0},
    {-AimC1, -AimS1},
    {-AimH, -AimH},
    {-AimS1, -AimC1},
    {0, -1},
    {AimS1, -AimC1},
    {AimH, -AimH},
    {AimC1, -AimS1},
}};

// Entries 0, 2, 4, ... 14 (ring volleys).
inline constexpr std::array<Vec2, 8> EvenAimDirs{{AimDirs[0], AimDirs[2], AimDirs[4], AimDirs[6],
                                                  AimDirs[8], AimDirs[10], AimDirs[12],
                                                  AimDirs[14]}};

// A vector snapped onto the aim directions.
struct SnappedAim {
  double x = 0; // unit vector AimDirs[dir]
  double y = 0;
  int dir = 0; // 0-15
};

// Index 0-15 of the direction nearest to (x, y); a half step rounds up; (0, 0) gives 0.
int aimIndex(double x, double y);
SnappedAim snapAim(double x, double y);
// AimDirs entry of any number: truncated towards zero, then wrapped into 0-15.
Vec2 aimVector(double index);

inline constexpr double DefaultDeadzone = 0.16;
// Radial deadzone: (0, 0) below the threshold, else rescaled so the length runs 0..1 beyond it.
Vec2 applyDeadzone(double x, double y, double threshold = DefaultDeadzone);

// True when a control is down now and was up before.
constexpr bool pressedEdge(bool now, bool before) {
  return now && !before;
}

} // namespace belvane
