#pragma once
// Small shared pieces of the world renderers: the narrowing from the simulation's doubles to the
// display list's floats, full turns, and the fonts the match picture writes with.
#include <numbers>
#include <string_view>

namespace belvane {

// Simulation numbers are doubles, the display list stores floats.
constexpr float f32(double value) {
  return static_cast<float>(value);
}

inline constexpr float FullTurn = 2 * std::numbers::pi_v<float>; // radians

inline constexpr std::string_view KingFont = "700 11px Outfit, sans-serif";
inline constexpr std::string_view ParticleFont = "700 13px Outfit, sans-serif";

} // namespace belvane
