// Where the twenty rule changes act. The per-tick order of the mutator steps lives here, with
// the small hooks that other steps call (trap arming, the pit lottery, blink swaps, kill
// streaks, the King). The steps whose subject is simple enough run in full (the clock, wind,
// frost trails, kill streaks); the others keep their place in the order and are filled in
// with the rest of the mutator mechanics.
#include "game/sim/simulation.hpp"

#include <cmath>

namespace belvane {

void Simulation::stepMutators(double dt) {
  clock += dt;
  if (isGuest()) {
    stepWind(dt);
    return;
  }
  stepTraps(dt);
  stepCrown(dt);
  stepStorm(dt);
  stepGold(dt);
  stepGhost(dt);
  stepStreakTrails(dt);
  stepShrink(dt);
  stepWind(dt);
}

void Simulation::stepWind(double dt) {
  if (!rules.wind) return;
  const double force = 220 * std::sin(0.85 * clock);
  for (Actor& p : players) {
    if (p.dead || p.spawnT > 0 || p.dodgeT > 0) continue;
    p.vx += force * dt;
  }
}

void Simulation::stepStreakTrails(double dt) {
  for (Trail& t : trails) t.life -= dt;
  std::erase_if(trails, [](const Trail& t) { return t.life <= 0; });
  if (!rules.streak) return;
  for (const Actor& p : players) {
    if (p.dead || p.streak < 3 || std::hypot(p.vx, p.vy) <= 40) continue;
    trails.push_back({p.cx(), p.y + p.h, 1.4});
  }
  for (const Trail& t : trails) {
    const double bx = t.x - 10;
    const double by = t.y - 8;
    for (Actor& p : players) {
      if (!p.dead && p.streak < 3 && overlaps(bx, by, 20, 12, p.x, p.y, p.w, p.h)) {
        p.slow = std::max(p.slow, 0.7);
      }
    }
    for (Actor& e : enemies) {
      if (!e.dead && overlaps(bx, by, 20, 12, e.x, e.y, e.w, e.h)) e.slow = std::max(e.slow, 0.7);
    }
  }
}

void Simulation::bumpStreak(Actor& p) {
  if (!rules.streak) return;
  p.streak += 1;
  const char* label = nullptr;
  if (p.streak == 2) label = "Seeking shots";
  if (p.streak == 3) label = "Frost trail";
  if (p.streak == 4) label = "Death burst";
  if (!label) return;
  banner = label;
  bannerT = 1.1;
  const std::string_view color = p.slot >= 0 && p.slot < static_cast<int>(PlayerColors.size())
                                     ? playerColor(p.slot).hex
                                     : "#f2f0eb";
  floatText(p.cx(), p.y - 12, std::to_string(p.streak) + " STREAK", color);
}

// Still to come with the rest of the mutator mechanics: each keeps its place in the step order
// and in the step that calls it, and does nothing yet.
void Simulation::armTraps(Actor&) {}
void Simulation::stepTraps(double) {}
void Simulation::stepStorm(double) {}
void Simulation::stepGold(double) {}
void Simulation::stepCrown(double) {}
void Simulation::stepGhost(double) {}
void Simulation::stepShrink(double) {}
bool Simulation::spawnKing() {
  return false;
}
void Simulation::stepKing(Actor&, Actor*, double) {}
bool Simulation::stompKing(Actor&, Actor&) {
  return true;
}
void Simulation::blinkSwap(Actor&, Actor&) {}

// Until the lottery is dealt, a roll is the ordinary wrap.
void Simulation::pitRoll(Actor& p, bool inPit) {
  if (inPit) {
    p.y = -p.h + 6;
    p.vy = std::max(p.vy, 220.0);
  } else {
    p.y -= ArenaH;
  }
}

} // namespace belvane
