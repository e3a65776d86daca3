// The rival archer AI of the versus-AI duels: each tick it produces an InputFrame for one
// archer, which that archer's step consumes exactly like a human's. It keeps a preferred
// distance, strafes, aims at the target's current position with noise, fires on a randomised
// rhythm, jumps towards higher targets and off walls, and at higher difficulty dodges arrows
// flying at it. Difficulty n = (difficulty - 1) / 9 scales every noise, rhythm and chance.
#include "game/model/aim.hpp"
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <cmath>

namespace belvane {

namespace {

constexpr double CloseIn = 160;   // units: farther than this, run at the target
constexpr double BackOff = 90;    // units: nearer than this, run away
constexpr double ShotRange = 520; // units
constexpr double DodgeReach = 70; // units from an arrow's corner that make it a threat

} // namespace

InputFrame Simulation::aiPlayer(Actor& p, double dt) {
  const Actor* target = nullptr;
  const Actor* firstCandidate = nullptr;
  for (const Actor& o : players) {
    if (&o == &p || o.dead || o.spawnT > 0) continue;
    if (!firstCandidate) firstCandidate = &o;
    if (!o.isAi) {
      target = &o;
      break;
    }
  }
  if (!target) target = firstCandidate;
  if (!target) target = nearestPlayer(p.x, p.y);
  if (!target) return InputFrame{};
  return aiSteer(p, target->x, target->y, dt);
}

InputFrame Simulation::aiSteer(Actor& p, double targetX, double targetY, double dt) {
  const double n = difficultyN();
  const double dx = targetX - p.x;
  const double dy = targetY - p.y;
  const double c = std::sqrt(dx * dx + dy * dy);
  InputFrame f;

  if (c > CloseIn) {
    f.moveX = signOf(dx);
  } else if (c < BackOff) {
    f.moveX = -signOf(dx);
  } else {
    f.moveX = 0.6 * portable::sin(1.4 * time + p.slot);
  }
  if (random() < 0.008 + 0.02 * n) f.moveX = -f.moveX;

  const double u = 0.55 * (1 - n);
  const double cc = c == 0 ? 1 : c;
  const double r1 = random();
  const double r2 = random();
  const SnappedAim aim = snapAim(dx / cc + (r1 - 0.5) * u, dy / cc + (r2 - 0.5) * u);
  f.aimX = aim.x;
  f.aimY = aim.y;

  p.aiT += dt;
  if (p.aiT > 1.35 - 1.05 * n && c < ShotRange && random() < 0.4 + 0.5 * n) {
    p.aiT = 0;
    f.shoot = true;
    f.shootPressed = true;
  }

  bool jump = false;
  if (p.grounded && dy < -40 && random() < 0.04 + 0.08 * n) jump = true;
  if (!jump && p.grounded && std::abs(p.vx) > 40 && random() < 0.01) jump = true;
  if (!jump && !p.grounded && p.jumpsLeft > 0 && dy < -80 && n > 0.35 && random() < 0.03) {
    jump = true;
  }
  if (!jump && !p.grounded && (p.wall != 0 || p.wallCoyote > 0) && random() < 0.1 + 0.12 * n) {
    jump = true;
  }
  f.jump = jump;
  f.jumpPressed = jump;

  if (n > 0.4) {
    for (const Arrow& a : arrows) {
      if (a.dead || a.stuckT > 0 || a.owner == p.id) continue;
      const double ox = p.x - a.x;
      const double oy = p.y - a.y;
      // Only arrows flying towards this archer are a threat worth a dodge.
      if (ox * a.vx + oy * a.vy <= 0) continue;
      if (std::sqrt(ox * ox + oy * oy) >= DodgeReach) continue;
      if (random() < 0.15 * n) {
        f.dodgePressed = true;
        break;
      }
    }
  }
  return f;
}

} // namespace belvane
