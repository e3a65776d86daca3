#pragma once
// Short-lived feedback: sparks, expanding rings and rising texts. Made by every part of the
// simulation, moved once per playing tick, drawn by the renderer; never fed back into play.
#include <string>
#include <string_view>

namespace belvane {

enum class ParticleKind { Spark, Ring, Text };
std::string_view particleKindId(ParticleKind kind); // "spark", "ring", "text"

struct Particle {
  double x = 0, y = 0;    // units: spark top-left, ring centre, text baseline centre
  double vx = 0, vy = 0;  // units/s
  double life = 0;        // s left; removed at 0 or less
  double max = 0;         // s, reference life for fading (opacity = life / max)
  double size = 0;        // units: spark side, ring base radius, text nominal size
  std::string_view color; // CSS colour (static storage)
  ParticleKind kind = ParticleKind::Spark;
  double grav = 0;  // units/s^2 downward
  std::string text; // text particles only
};

} // namespace belvane
