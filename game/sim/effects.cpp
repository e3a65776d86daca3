// The feedback layer: sparks, rings and floating texts, moved once per playing tick and drawn
// by the renderer. Hit-stop and trauma are plain fields that callers raise directly.
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <cmath>
#include <numbers>

namespace belvane {

// Spawners append to one shared particle list, and stepParticles later moves and prunes it, so a
// particle stays until its own life runs out. The random spread comes from the same random() the
// enemy code uses, so changing how many draws a spark takes shifts the rolls that follow.
std::string_view particleKindId(ParticleKind kind) {
  switch (kind) {
  case ParticleKind::Spark:
    return "spark";
  case ParticleKind::Ring:
    return "ring";
  case ParticleKind::Text:
    return "text";
  }
  return "spark";
}

// Each spark takes four draws, in the order angle, speed, life, size. Speed lands between 40 and
// 220 units/s, and a count of zero or less adds nothing.
void Simulation::spark(double x, double y, std::string_view color, int count) {
  for (int i = 0; i < count; ++i) {
    const double angle = random() * 2 * std::numbers::pi;
    const double speed = 40 + random() * 180;
    Particle s;
    s.x = x;
    s.y = y;
    s.vx = portable::cos(angle) * speed;
    s.vy = portable::sin(angle) * speed;
    s.life = 0.25 + random() * 0.3;
    s.max = 0.5;
    s.size = 2 + random() * 3;
    s.color = color;
    s.kind = ParticleKind::Spark;
    s.grav = 400;
    particles.push_back(std::move(s));
  }
}

void Simulation::burst(double x, double y, std::string_view color, int count) {
  spark(x, y, color, count);
  Particle ring;
  ring.x = x;
  ring.y = y;
  ring.life = ring.max = 0.28;
  ring.size = 22;
  ring.color = color;
  ring.kind = ParticleKind::Ring;
  particles.push_back(std::move(ring));
}

void Simulation::floatText(double x, double y, std::string text, std::string_view color) {
  Particle t;
  t.x = x;
  t.y = y;
  // Negative y points up the screen, so the text starts out rising.
  t.vy = -40;
  t.life = t.max = 0.7;
  t.size = 12;
  t.color = color;
  t.kind = ParticleKind::Text;
  t.text = std::move(text);
  particles.push_back(std::move(t));
}

void Simulation::stepParticles(double dt) {
  for (Particle& p : particles) {
    p.life -= dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.vy += p.grav * dt;
  }
  // Removal waits until the loop has ended, since erasing inside it would invalidate the
  // iteration.
  std::erase_if(particles, [](const Particle& p) { return p.life <= 0; });
}

} // namespace belvane
