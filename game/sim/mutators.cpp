// Where the twenty rule changes act. The per-tick order of the mutator steps lives here, with
// the steps and hooks of the simpler mutators: crosswind, frost trails and kill streaks, the
// arrow storm, the golden arrow, blink swaps and the pit lottery. The mutators with state of
// their own have their own files (traps, crown, ghost, king); the factors (sizes, speeds,
// gravity, ice, ricochet, dodge stomps, phoenix, blood pact) sit where movement, arrows and
// damage read them.
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace belvane {

namespace {

constexpr int StormBolts = 14;            // bolts per storm
constexpr double StormBoltLife = 3.2;     // s
constexpr double StormWarning = 1.15;     // s of whistle before the bolts fall
constexpr double GoldX = 471, GoldY = 70; // units, where the golden arrow appears
constexpr double GoldLife = 24;           // s it lies about
constexpr double GoldGap = 14;            // s from one golden arrow's end to the next
constexpr double BlinkInvuln = 0.14;      // s, the least invulnerability after a swap
constexpr double PitEntrySpeed = 220;     // units/s, the least falling speed out of a pit
constexpr double LaunchCeiling = 450;     // units, the lowest top a launch starts from
constexpr double LaunchFactor = 1.15;     // x the ground jump speed

} // namespace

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
  const double force = 220 * portable::sin(0.85 * clock);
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
    if (p.dead || p.streak < 3 || portable::hypot(p.vx, p.vy) <= 40) continue;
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
                                     ? slotColor(p.slot).hex
                                     : "#f2f0eb";
  floatText(p.cx(), p.y - 12, std::to_string(p.streak) + " STREAK", color);
}

void Simulation::stepStorm(double dt) {
  if (!rules.storm) return;
  if (stormWarn > 0) {
    // The countdown to the next storm waits while the whistle sounds.
    stormWarn -= dt;
    if (stormWarn > 0) return;
    stormWarn = 0;
    for (int i = 0; i < StormBolts; ++i) {
      Arrow a;
      a.id = nextId();
      a.x = 24 + random() * 912;
      a.y = -20 - random() * 80;
      a.w = 14;
      a.h = 6;
      a.vx = (random() - 0.5) * 70;
      a.vy = 260 + random() * 180;
      a.kind = internArrowKind("bolt");
      a.owner = -1;
      a.life = StormBoltLife;
      a.pierce = 0;
      arrows.push_back(a);
    }
    audio.shoot("bolt");
    stormT = 8 + random() * 6;
    return;
  }
  stormT -= dt;
  if (stormT > 0) return;
  stormWarn = StormWarning;
  banner = "ARROW STORM";
  bannerT = StormWarning;
}

void Simulation::stepGold(double dt) {
  if (!rules.gold) return;
  // The timer runs only while no golden arrow exists, lying about or carried.
  for (const Pickup& k : pickups) {
    if (k.kind == "gold") return;
  }
  for (const Actor& p : players) {
    if (p.hasGold) return;
  }
  goldT -= dt;
  if (goldT > 0) return;
  Pickup k;
  k.x = GoldX;
  k.y = GoldY;
  k.kind = "gold";
  k.bob = 0;
  k.life = GoldLife;
  pickups.push_back(k);
  goldT = GoldGap;
  banner = "Golden arrow";
  bannerT = 1;
}

void Simulation::blinkSwap(Actor& shooter, Actor& target) {
  std::swap(shooter.x, target.x);
  std::swap(shooter.y, target.y);
  std::swap(shooter.vx, target.vx);
  std::swap(shooter.vy, target.vy);
  shooter.invuln = std::max(shooter.invuln, BlinkInvuln);
  target.invuln = std::max(target.invuln, BlinkInvuln);
  burst(shooter.cx(), shooter.cy(), slotColor(shooter.slot).hex, 10);
  burst(target.cx(), target.cy(), slotColor(target.slot).hex, 10);
  banner = "Blink";
  bannerT = 0.55;
}

void Simulation::pitRoll(Actor& p, bool inPit) {
  // Into the top edge from a pit, or one arena height up from below the bottom.
  auto moveToTop = [&] { p.y = inPit ? -p.h + 6 : p.y - ArenaH; };
  auto ordinaryWrap = [&] {
    moveToTop();
    if (inPit) p.vy = std::max(p.vy, PitEntrySpeed);
  };
  const int outcome = std::min(3, static_cast<int>(random() * 4));
  switch (outcome) {
  case 0: // lava
    banner = "Lava";
    bannerT = 1;
    moveToTop();
    hurt(p, 9999, p.x, 0, "#c96b56");
    burst(p.cx(), 520, "#c96b56", 16);
    break;
  case 1: // wrap
    banner = "Wrap";
    bannerT = 0.8;
    ordinaryWrap();
    break;
  case 2: // launch
    banner = "Launch";
    bannerT = 0.9;
    p.y = std::min(p.y, LaunchCeiling);
    p.vy = LaunchFactor * ArcherTuning.jumpVel;
    p.grounded = false;
    p.jumpsLeft = ArcherTuning.maxJumps;
    p.airJumps = true; // three air jumps: the ground memory must not take one back
    burst(p.cx(), p.y + p.h, "#e8c44a", 14);
    break;
  default: { // stolen stock
    banner = "Stolen stock";
    bannerT = 1;
    ordinaryWrap();
    for (Actor& v : players) {
      if (&v == &p || v.stocks <= 0 || v.dead) continue;
      v.stocks -= 1;
      p.stocks += 1;
      floatText(v.x, v.y - 8, "-1", "#c96b56");
      if (v.stocks <= 0) hurt(v, 9999, p.x, 80, "#c96b56", &p);
      break;
    }
    burst(p.cx(), 12, "#d4789a", 12);
    break;
  }
  }
}

} // namespace belvane
