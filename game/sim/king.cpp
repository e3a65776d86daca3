// The King: a giant archer that the top of the built-in climb summons once its last wave is
// cleared. He walks slowly after the nearest archer, fires rings of eight arrows of that
// archer's kind, and hurts by touch. Arrows and blasts never bring him below 1 hit point
// (hurt); only four stomps, each within 6 s of enemy-pass time of the one before (3 s of game
// time, as both enemy passes count it down), dethrone him. He never wraps; the arena's sides
// hold him in. His step runs from stepEnemy in both enemy passes; his stomps come through
// stomp.
#include "game/model/aim.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace belvane {

namespace {

constexpr const ArcherTuningTable& T = ArcherTuning;
constexpr double KingX = 452, KingY = 40; // units, where he appears
constexpr double KingW = 56, KingH = 72;  // units
constexpr int KingHp = 40;
constexpr double KingFirstVolley = 1.2; // s
constexpr double KingVolleyGap = 1.55;  // s per pass
constexpr double KingWalkAccel = 220;   // units/s^2
constexpr double KingWalkMax = 48;      // units/s
constexpr double KingNear = 24;         // units: closer than this he stops pushing
constexpr double VolleySpeed = 0.62;    // x the kind's speed
constexpr double VolleyLife = 2.4;      // s
constexpr double ContactKnock = 260;    // units/s
constexpr int ContactDamage = 2;
constexpr int StompsToFall = 4;
constexpr double StompWindow = 6; // s per pass until the stomp count lapses
constexpr double StompFlash = 0.2;
constexpr double StompInvuln = 0.25;
constexpr int FallPoints = 800;
constexpr double AnimStep = 0.12; // s per frame

} // namespace

bool Simulation::spawnKing() {
  std::optional<Actor> made = makeEnemy("rival", KingX, KingY);
  if (!made) return false;
  Actor& k = *made;
  k.king = true;
  k.w = KingW;
  k.h = KingH;
  k.hp = k.maxHp = KingHp;
  k.kingHits = 0;
  k.kingHitT = 0;
  k.shootCd = KingFirstVolley;
  enemies.push_back(k);
  banner = "THE KING";
  bannerT = 2;
  burst(480, 80, "#e8c44a", 24);
  return true;
}

void Simulation::stepKing(Actor& k, Actor* target, double dt) {
  k.kingHitT = std::max(0.0, k.kingHitT - dt);
  if (k.kingHitT <= 0) k.kingHits = 0;

  if (target) {
    const double dx = target->x - k.x;
    if (std::abs(dx) > KingNear) k.vx += signOf(dx) * KingWalkAccel * dt;
    if (dx != 0) k.facing = dx > 0 ? 1 : -1;
  }
  k.vx = clamp(k.vx, -KingWalkMax, KingWalkMax);
  k.vy += T.gravityFall * dt;
  collideMove(k, dt);
  // He does not wrap, and nothing brakes his walk: the arena's sides hold him, or a push past
  // an edge would carry him out of reach for good (and below the floor with it).
  if (k.x < 0 || k.x > ArenaW - k.w) {
    k.x = clamp(k.x, 0, ArenaW - k.w);
    k.vx = 0;
  }

  if (k.shootCd <= 0) {
    const std::string_view kind = internArrowKind(target ? target->arrow : "bolt");
    const ArrowSpec& spec = arrowSpec(kind);
    const double px = k.x + k.w / 2;
    const double py = k.y + 0.35 * k.h;
    for (const Vec2& d : EvenAimDirs) {
      Arrow a;
      a.id = nextId();
      a.x = px - 6 + 18 * d.x;
      a.y = py - 3 + 14 * d.y;
      a.w = 14;
      a.h = 6;
      a.vx = d.x * VolleySpeed * spec.speed;
      a.vy = d.y * VolleySpeed * spec.speed;
      a.kind = kind;
      a.owner = k.id;
      a.life = VolleyLife;
      a.pierce = 0;
      arrows.push_back(a);
    }
    k.shootCd = KingVolleyGap;
    audio.shoot(kind);
    spark(px, py, "#e8c44a", 10);
  }

  if (target && !target->dead && overlaps(*target, k) && target->invuln <= 0 &&
      target->spawnT <= 0) {
    if (isStomp(*target, k)) {
      stomp(*target, k);
    } else {
      hurt(*target, ContactDamage, k.x, ContactKnock, "#e8c44a");
    }
  }

  k.frameT += dt;
  if (k.frameT > AnimStep) {
    k.frameT = 0;
    k.frame = (k.frame + 1) % 4;
  }
}

bool Simulation::stompKing(Actor& s, Actor& k) {
  k.kingHits += 1;
  k.kingHitT = StompWindow;
  k.flash = StompFlash;
  k.invuln = StompInvuln;
  s.vy = 0.72 * T.jumpVel;
  s.grounded = false;
  s.jumpsLeft = std::max(s.jumpsLeft, 1);
  s.invuln = std::max(s.invuln, 0.16);
  s.squash = 0.62;
  banner = "King ";
  banner += std::to_string(k.kingHits);
  banner += "/4";
  bannerT = 0.9;
  audio.play(SoundEffect::Hit);
  spark(k.cx(), k.y, "#e8c44a", 12);
  if (k.kingHits < StompsToFall) return true;

  k.hp = 0;
  k.dead = true;
  kingDone = true;
  audio.play(SoundEffect::Death);
  burst(k.cx(), k.cy(), "#e8c44a", 28);
  onKill(&s, FallPoints);
  banner = "The King falls";
  bannerT = 1.6;
  return true;
}

} // namespace belvane
