// Everything that flies and everything that deals damage: choosing and shooting arrow kinds,
// the arrow step (homing, gravity, wrapping, pits, solids, ricochet, bodies), explosions, the
// one damage operation `hurt`, and pickups. Arrows find bodies through the BodyGrid and solids
// through the TileGrid's cell walk; neither allocates per test.
#include "game/model/aim.hpp"
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace belvane {

namespace {

constexpr double ShotLife = 2.2;     // s
constexpr double GoldenLife = 3.4;   // s
constexpr int GoldenPierce = 16;     // bodies
constexpr double GoldenSpeed = 1.55; // x the selected kind's speed
constexpr double HasteShot = 1.28;   // x speed under Afterburners
constexpr int Ricochets = 3;         // under Ricochet
constexpr double HomingCap = 1.15;   // x the kind's table speed after steering
constexpr double StreakHoming = 260; // units/s^2 extra at a streak of 2+
constexpr double TopLimit = -160;    // units; an arrow above this is gone
constexpr int FirstEnemyId = 8;      // body ids: archers by slot, enemies 8 + index
constexpr double BlastDamage = 2;    // flat, no falloff

} // namespace

void Simulation::cycle(Actor& p, int step) {
  const int n = static_cast<int>(unlocked.size());
  if (n > 0) {
    const auto it = std::find(unlocked.begin(), unlocked.end(), p.arrow);
    const int i = it == unlocked.end() ? -1 : static_cast<int>(it - unlocked.begin());
    p.arrow = unlocked[static_cast<std::size_t>(((i + step + n) % n + n) % n)];
  }
  audio.play(SoundEffect::Ui);
}

void Simulation::shoot(Actor& p) {
  if (p.cooldown > 0 || p.dead || p.spawnT > 0 || p.dodgeT > 0) return;
  const ArrowSpec& spec = arrowSpec(p.arrow);
  p.cooldown = spec.cooldown;
  p.anim = Anim::Shoot;
  p.frame = 0;
  p.frameT = 0;

  double ax = p.aimX;
  double ay = p.aimY;
  if (std::abs(ax) + std::abs(ay) < 0.2) {
    ax = p.facing;
    ay = 0;
  }
  const SnappedAim aim = snapAim(ax, ay);
  p.aimX = aim.x;
  p.aimY = aim.y;
  p.aimDir = aim.dir;

  double dx = aim.x;
  double dy = aim.y;
  if (std::abs(dy) < 0.001) {
    const double lift = ArcherTuning.arrowLiftDeg * std::numbers::pi / 180;
    const int side = dx > 0 ? 1 : (dx < 0 ? -1 : p.facing);
    dx = side * portable::cos(lift);
    dy = -portable::sin(lift);
  }

  const double sx = p.x + p.w / 2 + dx * 16;
  const double sy = p.y + p.h * 0.45 + dy * 10;
  audio.shoot(spec.kind);
  spark(sx, sy, spec.color, 4);

  const bool golden = p.hasGold && !isGuest();
  if (golden) p.hasGold = false;
  const double speed = spec.speed * (golden ? GoldenSpeed : 1) * (rules.haste ? HasteShot : 1);

  Arrow a;
  a.id = nextId();
  a.x = sx - 6;
  a.y = sy - 3;
  a.w = 14;
  a.h = golden ? 10 : 6;
  a.vx = dx * speed;
  a.vy = dy * speed;
  a.kind = golden ? arrowSpec("pierce").kind : spec.kind;
  a.owner = p.id;
  a.life = golden ? GoldenLife : ShotLife;
  a.pierce = golden ? GoldenPierce : spec.pierce;
  a.pred = isGuest();
  if (netMode != NetMode::None && p.slot >= 0 && p.slot < static_cast<int>(inputSeq.size())) {
    a.launch = inputSeq[static_cast<std::size_t>(p.slot)];
  }
  a.bounce = rules.bounce ? Ricochets : 0;
  arrows.push_back(a);

  if (golden) {
    banner = "GOLDEN SHOT";
    bannerT = 0.7;
    spark(sx, sy, "#e8c44a", 14);
  }
}

void Simulation::fillBodies() {
  bodies.clear();
  for (const Actor& p : players) {
    if (!p.dead) bodies.insert(p.slot, p.x, p.y, p.w, p.h);
  }
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    const Actor& e = enemies[i];
    if (!e.dead) bodies.insert(FirstEnemyId + static_cast<int>(i), e.x, e.y, e.w, e.h);
  }
}

void Simulation::stepArrows(double dt) {
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    if (!arrows[i].dead) stepArrow(arrows[i], dt);
  }
  std::erase_if(arrows, [](const Arrow& a) { return a.dead; });
}

void Simulation::stepArrow(Arrow& a, double dt) {
  const ArrowSpec& spec = arrowSpec(a.kind);
  a.life -= dt;
  a.frameT += dt;
  if (a.frameT > 0.08) {
    a.frameT = 0;
    a.frame = (a.frame + 1) % 4;
  }

  Actor* owner = playerById(a.owner);

  double homing = spec.homing;
  if (rules.streak && owner && owner->streak >= 2) homing += StreakHoming;
  if (homing > 0) {
    const Actor* target = nullptr;
    double bestD = 0;
    auto consider = [&](const Actor& t) {
      const double ddx = t.x - a.x;
      const double ddy = t.y - a.y;
      const double d = ddx * ddx + ddy * ddy;
      if (!target || d < bestD) {
        target = &t;
        bestD = d;
      }
    };
    for (const Actor& e : enemies) {
      if (!e.dead) consider(e);
    }
    if (mode != Mode::Ascent) {
      for (const Actor& p : players) {
        if (!p.dead && p.spawnT <= 0 && &p != owner) consider(p);
      }
    }
    if (target) {
      const double ox = target->cx() - a.x;
      const double oy = target->cy() - a.y;
      const double len = portable::hypot(ox, oy);
      if (len > 0) {
        a.vx += ox / len * homing * dt;
        a.vy += oy / len * homing * dt;
      }
      const double v = portable::hypot(a.vx, a.vy);
      if (v > 0) {
        const double k = HomingCap * spec.speed / v;
        a.vx *= k;
        a.vy *= k;
      }
    }
  }

  a.vy = std::min(a.vy + ArcherTuning.arrowG * dt, ArcherTuning.maxFall);

  const double px = a.x;
  const double py = a.y;
  const double travelX = a.vx * dt;
  const double travelY = a.vy * dt;
  a.x += travelX;
  a.y += travelY;
  if (a.x > ArenaW) {
    a.x -= ArenaW;
  } else if (a.x + a.w < 0) {
    a.x += ArenaW;
  }
  if (a.y > ArenaH) a.y -= ArenaH;

  if (a.life <= 0 || a.y < TopLimit) {
    a.dead = true;
    return;
  }

  if (wrapY) {
    for (const PitDef& pit : pits) {
      if (overlaps(a, pit)) {
        spark(a.x, a.y, "#8ecfe0", 4);
        a.dead = true;
        return;
      }
    }
  }

  if (a.kind != "pierce" && arrowHitsSolid(a, px, py, travelX, travelY)) {
    if (a.kind == "bomb") {
      explodeAt(a.x, a.y, spec.explode, a.owner);
      a.dead = true;
      return;
    }
    if (a.bounce > 0) {
      a.bounce -= 1;
      a.x = px;
      a.y = py;
      if (std::abs(a.vy) >= std::abs(a.vx)) {
        a.vy = -a.vy * 0.94;
      } else {
        a.vx = -a.vx * 0.94;
      }
      spark(a.x, a.y, spec.color, 4);
      return;
    }
    spark(a.x, a.y, spec.color, 6);
    a.dead = true;
    return;
  }

  arrowHitsBodies(a, owner);
}

bool Simulation::arrowHitsSolid(const Arrow& a, double px, double py, double travelX,
                                double travelY) const {
  const bool oneWay = a.vy >= 0;
  const double fromX = px + a.w / 2;
  const double fromY = py + a.h / 2;
  const double toX = a.x + a.w / 2;
  const double toY = a.y + a.h / 2;
  // On a wrapping tick the two ends lie at opposite edges: walk the stretch travelled on each
  // side of the seam instead of the line across the arena.
  const bool wrapped =
      std::abs((toX - fromX) - travelX) > 1e-6 || std::abs((toY - fromY) - travelY) > 1e-6;
  if (wrapped) {
    if (tiles.sweep(fromX, fromY, fromX + travelX, fromY + travelY, oneWay)) return true;
    if (tiles.sweep(toX - travelX, toY - travelY, toX, toY, oneWay)) return true;
  } else if (tiles.sweep(fromX, fromY, toX, toY, oneWay)) {
    return true;
  }
  return tiles.hits(a.x, a.y, a.w, a.h, oneWay) != nullptr;
}

void Simulation::arrowHitsBodies(Arrow& a, Actor* owner) {
  const ArrowSpec& spec = arrowSpec(a.kind);
  bodies.query(a.x, a.y, a.w, a.h, hitBuf);
  for (const int id : hitBuf) {
    if (a.dead) break;
    int struckId = 0;
    if (id < FirstEnemyId) {
      if (id >= static_cast<int>(players.size())) continue;
      Actor& t = players[static_cast<std::size_t>(id)];
      if (t.dead || t.spawnT > 0 || a.hasStruck(t.id)) continue;
      if (owner) {
        if (&t == owner) continue;
        if (mode == Mode::Ascent && !t.isAi) continue;
        const bool killed = hurt(t, spec.damage, a.x, 240, spec.color, owner);
        if (!killed && rules.blink && !owner->dead) blinkSwap(*owner, t);
      } else {
        hurt(t, spec.damage, a.x, 220, spec.color);
      }
      if (spec.slow > 0) t.slow = spec.slow;
      if (a.kind == "bomb") explodeAt(a.x, a.y, spec.explode, a.owner);
      struckId = t.id;
    } else {
      if (!owner) continue;
      const std::size_t index = static_cast<std::size_t>(id - FirstEnemyId);
      if (index >= enemies.size()) continue;
      Actor& e = enemies[index];
      if (e.dead || a.hasStruck(e.id)) continue;
      struckId = e.id;
      const int damage = spec.damage + (a.pierce > 8 ? 3 : 0);
      const bool killed = hurt(e, damage, a.x, 180, spec.color, owner);
      if (spec.slow > 0) e.slow = spec.slow;
      if (a.kind == "bomb") explodeAt(a.x, a.y, spec.explode, a.owner);
      if (killed) onKill(owner, killPoints(e));
    }
    if (a.pierce == 0) {
      a.dead = true;
    } else {
      a.pierce -= 1;
      a.remember(struckId);
    }
  }
}

void Simulation::flyPredictedArrows(double dt) {
  for (Arrow& a : arrows) {
    if (!a.pred || a.dead) continue;
    a.life -= dt;
    a.frameT += dt;
    if (a.frameT > 0.06) {
      a.frameT = 0;
      a.frame = (a.frame + 1) % 4;
    }
    a.vy = std::min(a.vy + ArcherTuning.arrowG * dt, ArcherTuning.maxFall);
    a.x += a.vx * dt;
    a.y += a.vy * dt;
    if (a.x > ArenaW) {
      a.x -= ArenaW;
    } else if (a.x + a.w < 0) {
      a.x += ArenaW;
    }
    if (a.y > ArenaH) a.y -= ArenaH;
    if (a.life <= 0 || a.y < TopLimit) a.dead = true;
  }
  std::erase_if(arrows, [](const Arrow& a) { return a.dead; });
}

void Simulation::explodeAt(double x, double y, double radius, int ownerId) {
  audio.play(SoundEffect::Explode);
  trauma = std::min(1.0, trauma + 0.55);
  hitstop = 0.08;
  burst(x, y, "#c96b56", 22);
  const double bx = x - radius;
  const double by = y - radius;
  const double side = 2 * radius;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    Actor& e = enemies[i];
    if (!e.dead && overlaps(bx, by, side, side, e.x, e.y, e.w, e.h)) {
      hurt(e, static_cast<int>(BlastDamage), x, 280, "#c96b56");
    }
  }
  for (Actor& p : players) {
    if (p.dead || p.id == ownerId) continue;
    if (mode == Mode::Ascent && !p.isAi) continue;
    if (overlaps(bx, by, side, side, p.x, p.y, p.w, p.h)) {
      hurt(p, static_cast<int>(BlastDamage), x, 280, "#c96b56");
    }
  }
}

bool Simulation::hurt(Actor& t, int damage, double fromX, double knock, std::string_view color,
                      Actor* killer) {
  if (t.invuln > 0 || t.dead) return false;
  if (t.king && t.kingHits < 4) damage = std::min(damage, 1);
  if (sudden && t.isArcher()) damage = std::max(damage, 999);

  t.hp -= damage;
  t.flash = 0.12;
  t.hurtT = 0.2;
  t.vx += (t.x >= fromX ? 1 : -1) * knock;
  t.vy = std::min(t.vy, -140.0);
  hitstop = std::max(hitstop, 0.045);
  trauma = std::min(1.0, trauma + 0.28);
  audio.play(SoundEffect::Hit);
  spark(t.cx(), t.cy(), color, 10);

  if (t.king && t.hp <= 0 && t.kingHits < 4) {
    t.hp = 1;
    return false;
  }
  if (t.isArcher() && t.hp <= 0 && rules.phoenix && t.phoenix) {
    t.phoenix = false;
    t.hp = 1;
    t.invuln = 1.15;
    burst(t.cx(), t.cy(), "#e8c44a", 22);
    banner = "Phoenix";
    bannerT = 0.9;
    audio.play(SoundEffect::Death);
    feel.raise(t.slot, Feel::Hit);
    return false;
  }
  if (t.hp <= 0) {
    t.dead = true;
    t.hp = 0;
    audio.play(SoundEffect::Death);
    burst(t.cx(), t.cy(), color, 20);
    if (t.isArcher()) onPlayerDown(t, killer);
    return true;
  }
  if (t.isArcher()) feel.raise(t.slot, Feel::Hit);
  return false;
}

void Simulation::stepPickups(double dt) {
  for (Pickup& k : pickups) {
    k.bob += dt;
    k.life -= dt;
    k.y += portable::sin(k.bob * 4) * 8 * dt;
    for (Actor& p : players) {
      if (p.dead || p.isAi) continue;
      if (!overlaps(p.x, p.y, p.w, p.h, k.x, k.y, PickupSize, PickupSize)) continue;
      std::string text;
      if (k.kind == "heart") {
        p.hp = std::min(p.maxHp, p.hp + 1);
        text = "+HP";
      } else if (k.kind == "gold") {
        p.hasGold = true;
        banner = "Golden arrow";
        bannerT = 1.1;
        text = "GOLD";
      } else {
        const std::string_view kind = internArrowKind(k.kind);
        if (std::find(unlocked.begin(), unlocked.end(), kind) == unlocked.end()) {
          unlocked.push_back(kind);
        }
        p.arrow = kind;
        text = std::string(arrowSpec(kind).label);
      }
      k.life = 0;
      audio.play(SoundEffect::Pickup);
      floatText(k.x + PickupSize / 2, k.y, std::move(text), "#7ec8c4");
    }
  }
  std::erase_if(pickups, [](const Pickup& k) { return k.life <= 0; });
}

} // namespace belvane
