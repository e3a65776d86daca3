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
// Enemy 2 is body 10. An id below 8 is read back as a place in `players`, so an archer's slot must
// equal its place there.
constexpr int FirstEnemyId = 8;      // body ids: archers by slot, enemies 8 + index
constexpr double BlastDamage = 2;    // flat, no falloff

} // namespace

// The place wraps round both ways: with four kinds, place 0 and step -1 give 3. A kind that is not
// in the list counts as place -1, so a step of 1 picks the first. With an empty list only the
// sound plays.
void Simulation::cycle(Actor& p, int step) {
  const int n = static_cast<int>(unlocked.size());
  if (n > 0) {
    const auto it = std::find(unlocked.begin(), unlocked.end(), p.arrow);
    const int i = it == unlocked.end() ? -1 : static_cast<int>(it - unlocked.begin());
    p.arrow = unlocked[static_cast<std::size_t>(((i + step + n) % n + n) % n)];
  }
  audio.play(SoundEffect::Ui);
}

// Does nothing while a timer or state forbids a shot. Otherwise the aim is snapped and stored, a
// level shot is tilted, and the tilted direction sets both the starting point and the velocity.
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
  // Only the arrow's direction is lifted (negative y is up); the aim stored in the archer stays
  // level.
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

  // On a guest's page a held golden arrow is neither spent nor fired: the predicted shot is an
  // ordinary one of the selected kind.
  const bool golden = p.hasGold && !isGuest();
  if (golden) p.hasGold = false;
  // The factors multiply: a golden shot under haste leaves at 1.55 x 1.28 = 1.984 times the
  // selected kind's speed, although its own kind becomes pierce.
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
    const auto slot = static_cast<std::size_t>(p.slot);
    a.launch = inputSeq[slot];
    if (a.pred) ownShotHigh = std::max(ownShotHigh, a.launch);
    if (netMode == NetMode::Host && p.slot != localSlot) {
      // A reported lag of 14 steps is cut to 9 and a negative one to 0.
      a.rewind = std::clamp(netInputs[slot].viewLag, 0, MaxRewindTicks);
    }
  }
  a.bounce = rules.bounce ? Ricochets : 0;
  arrows.push_back(a);

  if (golden) {
    banner = "GOLDEN SHOT";
    bannerT = 0.7;
    spark(sx, sy, "#e8c44a", 14);
  }
}

// Rebuilds the grid that arrowHitsBodies queries. Enemy ids are places in `enemies`, so they hold
// only while that list keeps its order. A body that dies after the fill is still in the grid and
// is turned away at the hit.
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

// Ended arrows are only marked in the loop and erased together after it, so no arrow is skipped.
// The host records the archers' bodies first, which makes the newest entry of the ring the present
// that `rewind` counts back from.
void Simulation::stepArrows(double dt) {
  if (netMode == NetMode::Host) rememberBodies();
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    Arrow& a = arrows[i];
    if (a.dead) continue;
    if (a.stuckT > 0) {
      holdStuck(a, dt);
    } else {
      stepArrow(a, dt);
    }
  }
  std::erase_if(arrows, [](const Arrow& a) { return a.dead; });
}

void Simulation::rememberBodies() {
  pastAt = (pastAt + 1) % static_cast<int>(pastBodies.size());
  std::array<PastBody, 4>& now = pastBodies[static_cast<std::size_t>(pastAt)];
  // Cleared before filling, so a slot without an archer does not keep its entry from the ring's
  // last round.
  now = {};
  for (const Actor& p : players) {
    if (p.slot < 0 || p.slot >= 4) continue;
    now[static_cast<std::size_t>(p.slot)] = {p.x, p.y, p.w, p.h, !p.dead && p.spawnT <= 0};
  }
}

// The offset lets holdStuck carry the arrow along: an arrow at x 110 in a body at 100 stores 10,
// and shows at 125 once the body is at 115.
void Simulation::stick(Arrow& a, int bodyId, double bx, double by) {
  a.stuckT = HitShowTime;
  a.stuckTo = bodyId;
  a.stuckDx = a.x - bx;
  a.stuckDy = a.y - by;
}

const Actor* Simulation::bodyById(int id) const {
  for (const Actor& p : players) {
    if (p.id == id) return &p;
  }
  for (const Actor& e : enemies) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void Simulation::holdStuck(Arrow& a, double dt) {
  a.stuckT -= dt;
  // At 60 steps a second 0.05 s is three steps; the tolerance keeps a rounding remainder from
  // adding a fourth.
  if (a.stuckT <= 1e-9) {
    a.dead = true;
    return;
  }
  const Actor* body = bodyById(a.stuckTo);
  if (!body || body->dead) return; // it stays where the body fell
  a.x = body->x + a.stuckDx;
  a.y = body->y + a.stuckDy;
  // A body beyond an edge carries it across, as a flying arrow wraps.
  if (a.x > ArenaW) {
    a.x -= ArenaW;
  } else if (a.x + a.w < 0) {
    a.x += ArenaW;
  }
  if (a.y > ArenaH) a.y -= ArenaH;
  if (a.y < TopLimit) a.dead = true; // carried as high as a flying arrow may go
}

// One step of flight in a fixed order: steering, gravity, move and wrap, expiry, pits, solids,
// bodies. An arrow that ends or bounces returns at once, so one stopped by a solid cannot also
// strike a body in the same step.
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
  // A streak gives homing even to a kind whose table value is 0.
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
        // The speed is set, not merely limited: at a table speed of 400 a steered arrow leaves
        // this step at 460 whether it was slower or faster, so repeated pulls do not pile up
        // speed. Gravity is added afterwards.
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
  // An arrow at x 965 reappears at 5, while on the left it must be wholly outside first. `px` and
  // `py` are not wrapped with it, and arrowHitsSolid allows for that.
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
    // The arrow goes back to where it was before the move, so it does not start the next step
    // inside the solid. Then the larger part of its velocity is reversed at 94 percent: (300, 200)
    // becomes (-282, 200).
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
    // A centre at x 962 that travels 10 ends at 12 in an arena 960 wide: the first walk covers 962
    // to 972, the second 2 to 12.
    if (tiles.sweep(fromX, fromY, fromX + travelX, fromY + travelY, oneWay)) return true;
    if (tiles.sweep(toX - travelX, toY - travelY, toX, toY, oneWay)) return true;
  } else if (tiles.sweep(fromX, fromY, toX, toY, oneWay)) {
    return true;
  }
  // The walk follows the centre alone; this finds a solid that only the rest of the box touches at
  // the end.
  return tiles.hits(a.x, a.y, a.w, a.h, oneWay) != nullptr;
}

// Whether archer `t` may take a hit from `a`, fired by `owner`.
static bool mayStrike(const Arrow& a, const Actor& t, const Actor* owner, Mode mode) {
  if (t.dead || t.spawnT > 0 || a.hasStruck(t.id)) return false;
  if (!owner) return true;
  // On the climb an archer's arrow can strike only AI archers.
  return &t != owner && (mode != Mode::Ascent || t.isAi);
}

// Strikes the bodies found one after another until the arrow is dead or stuck. Each strike uses up
// one pass of `pierce` and is remembered, or sticks the arrow when none is left: with pierce 2 it
// passes two bodies and ends in the third.
void Simulation::arrowHitsBodies(Arrow& a, Actor* owner) {
  const ArrowSpec& spec = arrowSpec(a.kind);
  bodies.query(a.x, a.y, a.w, a.h, hitBuf);
  // A guest's arrow that looks back meets the archers where they were; enemies where they are.
  if (a.rewind > 0) arrowHitsPastBodies(a, owner);
  for (const int id : hitBuf) {
    if (a.dead || a.stuckT > 0) break;
    int struckId = 0;
    double bx = 0, by = 0;
    if (id < FirstEnemyId) {
      // For an arrow that looks back, the past places replace the present ones, so archers are not
      // tested again here.
      if (a.rewind > 0 || id >= static_cast<int>(players.size())) continue;
      Actor& t = players[static_cast<std::size_t>(id)];
      if (!mayStrike(a, t, owner, mode)) continue;
      strikeArcher(a, t, owner);
      struckId = t.id;
      bx = t.x;
      by = t.y;
    } else {
      if (!owner) continue;
      const std::size_t index = static_cast<std::size_t>(id - FirstEnemyId);
      if (index >= enemies.size()) continue;
      Actor& e = enemies[index];
      if (e.dead || a.hasStruck(e.id)) continue;
      struckId = e.id;
      bx = e.x;
      by = e.y;
      // The golden shot starts with 16 passes, so the 3 extra points go to enemies among its first
      // eight bodies, while 16 down to 9 are left.
      const int damage = spec.damage + (a.pierce > 8 ? 3 : 0);
      const bool killed = hurt(e, damage, a.x, 180, spec.color, owner);
      if (spec.slow > 0) e.slow = spec.slow;
      if (a.kind == "bomb") explodeAt(a.x, a.y, spec.explode, a.owner);
      if (killed) onKill(owner, killPoints(e));
    }
    if (a.pierce == 0) {
      stick(a, struckId, bx, by);
    } else {
      a.pierce -= 1;
      a.remember(struckId);
    }
  }
}

void Simulation::strikeArcher(Arrow& a, Actor& t, Actor* owner) {
  const ArrowSpec& spec = arrowSpec(a.kind);
  if (owner) {
    const bool killed = hurt(t, spec.damage, a.x, 240, spec.color, owner);
    if (!killed && rules.blink && !owner->dead) blinkSwap(*owner, t);
  } else {
    hurt(t, spec.damage, a.x, 220, spec.color);
  }
  // Set rather than added, so another hit renews the slowness but does not stack it.
  if (spec.slow > 0) t.slow = spec.slow;
  if (a.kind == "bomb") explodeAt(a.x, a.y, spec.explode, a.owner);
}

// The shooter's screen showed the archers `a.rewind` steps behind the host's present: the arrow
// meets them there. Within that bound the shooter is favoured, with one limit: an archer the
// arrow has plainly flown past on the host's screen (behind it by more than its own half width
// and an arrow's length) is not struck by where it was.
void Simulation::arrowHitsPastBodies(Arrow& a, Actor* owner) {
  const int depth = std::min(a.rewind, MaxRewindTicks);
  const int size = static_cast<int>(pastBodies.size());
  // Adding the size keeps the place from going negative: in a ring of 12, say, newest place 2 and
  // depth 5 give place 9. The ring must hold more entries than the depth.
  const auto& then = pastBodies[static_cast<std::size_t>((pastAt - depth + size) % size)];
  const double speed = std::hypot(a.vx, a.vy);
  for (Actor& t : players) {
    if (a.dead || a.stuckT > 0) return;
    if (t.slot < 0 || t.slot >= 4 || !mayStrike(a, t, owner, mode)) continue;
    const PastBody& b = then[static_cast<std::size_t>(t.slot)];
    if (!b.open) continue;
    bool met = false;
    // The recorded body is also tried one arena further each way, so an arrow at x 955 meets a
    // body recorded at x 2 as if it stood at 962.
    for (const double ox : {0.0, -ArenaW, ArenaW}) {
      for (const double oy : {0.0, -ArenaH, ArenaH}) {
        if (oy != 0 && !wrapY) continue;
        met = met || overlaps(a.x, a.y, a.w, a.h, b.x + ox, b.y + oy, b.w, b.h);
      }
    }
    if (!met) continue;
    if (speed > 0) {
      double dx = (t.x + t.w / 2) - (a.x + a.w / 2);
      if (dx > ArenaW / 2) dx -= ArenaW;
      if (dx < -ArenaW / 2) dx += ArenaW;
      const double dy = (t.y + t.h / 2) - (a.y + a.h / 2);
      // How far the archer's present centre lies along the flight, the short way round in x;
      // negative is behind the arrow. For a body 22 wide and an arrow 14 wide, anything below -25
      // counts as flown past.
      const double ahead = (dx * a.vx + dy * a.vy) / speed;
      if (ahead < -(t.w / 2 + a.w)) continue;
    }
    strikeArcher(a, t, owner);
    if (a.pierce == 0) {
      // Shown where it meets the archer as the host draws it now.
      stick(a, t.id, b.x, b.y);
      a.x = t.x + a.stuckDx;
      a.y = t.y + a.stuckDy;
      return;
    }
    a.pierce -= 1;
    a.remember(t.id);
  }
}

// A guest's own shots fly on its page as they would on the host's: they stop at solids and
// show stuck in an archer they meet where this page draws it (the host, looking back as far,
// decides the hit itself).
void Simulation::flyPredictedArrows(double dt) {
  for (Arrow& a : arrows) {
    if (!a.pred || a.dead) continue;
    if (a.stuckT > 0) {
      holdStuck(a, dt);
      continue;
    }
    a.life -= dt;
    a.frameT += dt;
    if (a.frameT > 0.06) {
      a.frameT = 0;
      a.frame = (a.frame + 1) % 4;
    }
    a.vy = std::min(a.vy + ArcherTuning.arrowG * dt, ArcherTuning.maxFall);
    const double px = a.x;
    const double py = a.y;
    a.x += a.vx * dt;
    a.y += a.vy * dt;
    if (a.x > ArenaW) {
      a.x -= ArenaW;
    } else if (a.x + a.w < 0) {
      a.x += ArenaW;
    }
    if (a.y > ArenaH) a.y -= ArenaH;
    if (a.life <= 0 || a.y < TopLimit) {
      a.dead = true;
      continue;
    }
    if (a.kind != "pierce" && a.bounce == 0 && arrowHitsSolid(a, px, py, a.vx * dt, a.vy * dt)) {
      a.dead = true;
      continue;
    }
    // Pierce arrows fly on through solids and archers here until their life or the top limit ends
    // them.
    if (a.kind == "pierce") continue;
    const Actor* shooter = playerById(a.owner);
    for (const Actor& t : players) {
      if (!mayStrike(a, t, shooter, mode)) continue;
      if (!overlaps(a, t)) continue;
      stick(a, t.id, t.x, t.y);
      break;
    }
  }
  std::erase_if(arrows, [](const Arrow& a) { return a.dead; });
}

// Deals the same 2 points to every body whose box overlaps a square of side 2 x radius, at the
// edge as at the centre. The owner is spared, and in Ascent so are archers that are not AI.
void Simulation::explodeAt(double x, double y, double radius, int ownerId) {
  audio.play(SoundEffect::Explode);
  trauma = std::min(1.0, trauma + 0.55);
  // hurt only raises hitstop to at least 0.045, so the longer stop set here outlasts the hits
  // below.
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

// Returns true only when this call killed the body, so a caller can count the kill once. A dead or
// invulnerable body is left untouched. The king and the phoenix are handled before the death
// check, and both cases leave 1 hit point.
bool Simulation::hurt(Actor& t, int damage, double fromX, double knock, std::string_view color,
                      Actor* killer) {
  if (t.invuln > 0 || t.dead) return false;
  // Until four stomps are counted, a hit costs the king 1 point at most and cannot finish it.
  if (t.king && t.kingHits < 4) damage = std::min(damage, 1);
  if (sudden && t.isArcher()) damage = std::max(damage, 999);

  t.hp -= damage;
  t.flash = 0.12;
  t.hurtT = 0.2;
  t.vx += (t.x >= fromX ? 1 : -1) * knock;
  // Throws the body upwards without slowing a faster rise: 50 becomes -140, while -200 stays.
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
    // Summed over time this sways the pickup between its starting height and about 4 units below
    // it.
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
        // `unlocked` is shared by all archers, so a kind that one collects can then be cycled to
        // by the others.
        if (std::find(unlocked.begin(), unlocked.end(), kind) == unlocked.end()) {
          unlocked.push_back(kind);
        }
        p.arrow = kind;
        text = std::string(arrowSpec(kind).label);
      }
      // Zero life leaves the removal to the erase after the loop, so the list does not change
      // while it is walked.
      k.life = 0;
      audio.play(SoundEffect::Pickup);
      floatText(k.x + PickupSize / 2, k.y, std::move(text), "#7ec8c4");
    }
  }
  std::erase_if(pickups, [](const Pickup& k) { return k.life <= 0; });
}

} // namespace belvane
