/*
 * Reduces the positions and velocities of a world's bodies and its score to 64 bits, so a playback
 * can be compared with its match by one number.
 */
#include "game/replay/state_hash.hpp"

#include "game/sim/simulation.hpp"

#include <cstdio>
#include <cstring>

namespace belvane {

namespace {

// FNV-1a over the bits of the numbers that a diverging step changes first.
class StateHash {
public:
  void add(std::uint64_t bits) {
    for (int i = 0; i < 8; ++i) {
      // Takes the low byte first by shifting, so the result doesn't depend on the machine's byte
      // order.
      value_ = (value_ ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    }
  }
  void add(double v) {
    std::uint64_t bits = 0; // std::bit_cast is missing from Emscripten's library
    std::memcpy(&bits, &v, sizeof bits);
    add(bits);
  }
  void addBody(double x, double y, double vx, double vy) {
    add(x);
    add(y);
    add(vx);
    add(vy);
  }
  std::uint64_t value() const { return value_; }

private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

} // namespace

std::uint64_t worldHash(const Simulation& sim) {
  StateHash h;
  // The order of the bodies counts, and so does each bit: 0.0 and -0.0 hash differently.
  for (const Actor& a : sim.players) h.addBody(a.x, a.y, a.vx, a.vy);
  for (const Actor& a : sim.enemies) h.addBody(a.x, a.y, a.vx, a.vy);
  for (const Arrow& a : sim.arrows) h.addBody(a.x, a.y, a.vx, a.vy);
  h.add(static_cast<std::uint64_t>(sim.score));
  return h.value();
}

std::string hashText(std::uint64_t hash) {
  // Sixteen digits and the terminator; zeros pad short values.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

} // namespace belvane
