// Trap tiles: platforms that crack away or burst a frost nova a moment after an archer lands
// on them. Each floor load deals the traps (a trap set in the designer stays as it is, the
// other platforms draw theirs), the update arms the ones an archer stands on, and the mutator
// step counts armed traps down and fires them, each at most once per floor. A trap's whole
// state is its platform's trapT: -1 idle, above 0 armed, exactly 0 spent.
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace belvane {

namespace {

constexpr double CrackChance = 0.38; // per one-way wood platform at floor load
constexpr double NovaChance = 0.55;  // per ice platform at floor load
constexpr double ArmReach = 7;       // units between the feet and a platform's top
constexpr double ArmCover = 4;       // units the feet must cover the platform by
constexpr double CrackFuse = 0.4;    // s from arming to the collapse
constexpr double NovaFuse = 0.28;    // s from arming to the burst
constexpr double NovaRadius = 88;    // units from the burst point to a body's top-left corner
constexpr double NovaSlow = 1.6;     // s of frost slowness
constexpr double NovaLift = -180;    // units/s, the least upward throw of an archer

bool isTrap(const std::optional<std::string>& trap) {
  return trap && (*trap == "crack" || *trap == "nova");
}

} // namespace

void Simulation::dealTrap(Platform& p) {
  p.trapT = -1;
  // Online the host deals the traps and its snapshots show them to the guests.
  if (!rules.traps || isGuest()) {
    p.trap.reset();
    return;
  }
  // A trap placed in the designer stands; the rest are dealt by chance.
  if (isTrap(p.trap)) return;
  p.trap.reset();
  const std::string_view kind = p.kind.empty() ? defaultKind(p.oneWay) : std::string_view(p.kind);
  if (kind == "wood" && p.oneWay) {
    if (random() < CrackChance) p.trap = "crack";
  } else if (kind == "ice") {
    if (random() < NovaChance) p.trap = "nova";
  }
}

void Simulation::armTraps(Actor& p) {
  if (!rules.traps || !p.grounded || isGuest()) return;
  const double feet = p.y + p.h;
  for (Platform& t : platforms) {
    if (!t.trap || t.trapT >= 0) continue; // no trap, armed already, or spent
    if (std::abs(t.y - feet) > ArmReach) continue;
    if (p.x + p.w < t.x + ArmCover || p.x > t.x + t.w - ArmCover) continue;
    t.trapT = *t.trap == "crack" ? CrackFuse : NovaFuse;
  }
}

void Simulation::stepTraps(double dt) {
  if (!rules.traps) return;
  bool collapsed = false;
  for (Platform& t : platforms) {
    if (t.trapT <= 0) continue;
    t.trapT -= dt;
    if (t.trapT > 0) continue;
    t.trapT = 0;
    fireTrap(t);
    collapsed = collapsed || *t.trap == "crack";
  }
  // A spent crack leaves the grid: whoever stood on it falls from the next move on.
  if (collapsed) tiles.build(platforms);
}

void Simulation::fireTrap(Platform& t) {
  const double px = t.x + t.w / 2;
  const double py = t.y + 4;
  if (*t.trap == "crack") {
    burst(px, py, "#c48a52", 14);
    audio.play(SoundEffect::Land);
    return;
  }
  burst(px, py, "#8ecfe0", 18);
  audio.play(SoundEffect::Explode);
  auto inReach = [&](const Actor& a) { return portable::hypot(a.x - px, a.y - py) <= NovaRadius; };
  for (Actor& p : players) {
    if (p.dead || !inReach(p)) continue;
    p.slow = std::max(p.slow, NovaSlow);
    p.vy = std::min(p.vy, NovaLift);
  }
  for (Actor& e : enemies) {
    if (!e.dead && inReach(e)) e.slow = std::max(e.slow, NovaSlow);
  }
}

} // namespace belvane
