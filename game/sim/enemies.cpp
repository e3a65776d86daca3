// The climb's opposition and its reward loop: making enemies, queueing waves, the behaviour
// step of the six kinds (run twice per tick by the update), and scoring kills with the combo
// multiplier and drops. Difficulty n = (difficulty - 1) / 9 scales speed, aim and rhythm.
#include "game/model/portable_math.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

// Turns a wave list into a spawn queue, builds enemies from their stats, and steps each one
// through timers, movement, shooting and contact, in that order. A king leaves that path after the
// timers and runs stepKing instead. The nearest player is picked once per step and serves as
// target for movement, aim and touch alike. Kills feed a shared combo that multiplies the score,
// and may leave a pickup.
constexpr const ArcherTuningTable& T = ArcherTuning;
constexpr double WaveLead = 0.15;      // s from queueing a wave to its first enemy
constexpr double EnemyShotSpeed = 480; // units/s, 0.75 x the bolt speed
constexpr double EnemyShotLife = 2;    // s
constexpr double ComboWindow = 2.2;    // s
constexpr int ComboMax = 12;
constexpr double DropChance = 0.22;
constexpr double HeartChance = 0.2;
constexpr double DropLife = 8; // s

} // namespace

// An unknown kind returns before an id or a random number is used up, so it leaves the simulation
// untouched.
std::optional<Actor> Simulation::makeEnemy(std::string_view kind, double x, double y) {
  const EnemyStats* stats = findEnemyStats(kind);
  if (!stats) return std::nullopt;
  Actor e;
  e.id = nextId();
  e.x = x;
  e.y = y;
  e.w = stats->w;
  e.h = stats->h;
  e.hp = e.maxHp = stats->hp + (difficulty > 6 ? 1 : 0);
  e.kind = stats->kind;
  e.arrow = "bolt";
  // Random starting timers keep enemies made together from acting in step: the first shot is 0.4
  // to 1.4 s away.
  e.think = random() * 0.4;
  e.shootCd = 0.4 + random();
  return e;
}

// An index outside the arena's waves changes nothing: the current wave, queue and timer all stay.
void Simulation::queueWave(int index) {
  const ArenaDef& a = arena();
  if (index < 0 || index >= static_cast<int>(a.waves.size())) return;
  wave = index;
  spawnQ.clear();
  // Entries of an unknown kind never enter play; they are left out of the queue.
  for (const WaveSpawn& s : a.waves[static_cast<std::size_t>(index)]) {
    if (findEnemyStats(s.kind)) spawnQ.push_back(s);
  }
  spawnT = WaveLead;
}

void Simulation::stepEnemy(Actor& e, double dt) {
  if (e.dead) return;
  e.invuln = std::max(0.0, e.invuln - dt);
  e.flash = std::max(0.0, e.flash - dt);
  e.slow = std::max(0.0, e.slow - dt);
  e.wrapCd = std::max(0.0, e.wrapCd - dt);
  // Unlike the other timers this one may go below zero; an enemy in mid-air stays due and acts
  // once it is grounded.
  e.think -= dt;
  e.shootCd = std::max(0.0, e.shootCd - dt);

  Actor* r = nearestPlayer(e.x, e.y);
  if (e.king) {
    stepKing(e, r, dt);
    return;
  }

  const double n = difficultyN();
  const EnemyStats* stats = findEnemyStats(e.kind);
  const double base = stats ? stats->speedCap : 0;
  // The factor runs from 0.55 at n = 0 to 1.25 at n = 1; at n = 0.5 it is 0.9, or 0.36 while
  // slowed.
  const double cap = base * (0.55 + 0.7 * n) * (e.slow > 0 ? 0.4 : 1);

  if (e.kind == "bat") {
    if (r) {
      e.vx += signOf(r->x - e.x) * 210 * dt;
      // The bat steers for a point 40 units above its target, and its id shifts the sine so that
      // bats do not sway together.
      e.vy += signOf(r->y - 40 - e.y) * 150 * dt + portable::sin(6 * time + e.id) * 10;
      e.vx = clamp(e.vx, -cap, cap);
      e.vy = clamp(e.vy, -cap, cap);
    }
    // Bats skip gravity, collideMove and tryWrap, so these bounds alone keep them in the arena.
    e.x = clamp(e.x + e.vx * dt, 8, 952 - e.w);
    e.y = clamp(e.y + e.vy * dt, 16, 500);
    e.facing = e.vx >= 0 ? 1 : -1;
  } else {
    if (e.kind == "slime") {
      if (e.grounded && e.think <= 0) {
        e.vy = -(320 + 80 * n);
        if (r) {
          e.vx = signOf(r->x - e.x) * (70 + 40 * n);
        } else {
          e.vx = random() < 0.5 ? -60 : 60;
        }
        e.think = 0.7 + random() * 0.5;
        e.grounded = false;
      }
    } else if (e.kind == "imp") {
      if (e.grounded && e.think <= 0 && r) {
        e.vx = signOf(r->x - e.x) * (140 + 60 * n);
        e.vy = -200;
        e.think = 1.1 - 0.4 * n;
      }
    } else if (r) {
      // skeleton, golem, rival: walk towards the target, hop up to a higher one
      if (std::abs(r->x - e.x) > 40) e.vx += signOf(r->x - e.x) * 450 * dt;
      e.vx = clamp(e.vx, -cap, cap);
      // The random draw comes last, so it is made only when a hop is possible; the chance per step
      // is 2% at n = 0 and 5% at n = 1.
      if (e.grounded && r->y + 20 < e.y && random() < 0.02 + 0.03 * n) {
        e.vy = e.kind == "golem" ? -360 : -480;
        e.grounded = false;
      }
    }
    e.vy += (e.vy < 0 ? T.gravityRise : T.gravityFall) * dt;
    e.vy = std::min(e.vy, T.maxFall);
    collideMove(e, dt);
    tryWrap(e);
    e.facing = e.vx >= 0 ? 1 : -1;
  }

  if ((e.kind == "skeleton" || e.kind == "rival") && r && e.shootCd <= 0) {
    const double ox = e.cx();
    const double oy = e.y + 0.4 * e.h;
    const double dx = r->cx() - ox;
    const double dy = r->cy() - oy;
    double d = portable::hypot(dx, dy);
    // Keeps a target at the very same point from causing a division by zero.
    if (d == 0) d = 1;
    // At n = 0 each component strays by up to 0.2, at n = 1 by nothing. Normalising again
    // afterwards keeps the arrow at full speed.
    const double err = 0.4 * (1 - n);
    double ux = dx / d + (random() - 0.5) * err;
    double uy = dy / d + (random() - 0.5) * err;
    double len = portable::hypot(ux, uy);
    if (len == 0) len = 1;
    ux /= len;
    uy /= len;
    Arrow a;
    a.id = nextId();
    a.x = e.cx();
    a.y = e.y + 10;
    a.vx = ux * EnemyShotSpeed;
    a.vy = uy * EnemyShotSpeed;
    a.kind = arrowSpec(e.kind == "rival" && n > 0.6 ? "frost" : "bolt").kind;
    a.owner = e.id;
    a.life = EnemyShotLife;
    a.pierce = 0;
    arrows.push_back(a);
    e.shootCd = e.kind == "rival" ? 0.9 - 0.5 * n : 1.4 - 0.6 * n;
    audio.shoot("bolt");
  }

  if (r && !r->dead && overlaps(*r, e) && r->invuln <= 0 && r->spawnT <= 0) {
    // The stomp test comes first, so a player landing on the enemy is not hurt by the same
    // contact.
    if (isStomp(*r, e)) {
      stomp(*r, e);
    } else {
      const int damage = e.kind == "golem" ? 2 : 1;
      const int side = signOf(r->x - e.x);
      hurt(*r, damage, e.x, 220, "#c96b56");
      e.vx = -side * 200.0;
    }
  }

  e.frameT += dt;
  if (e.frameT > 0.12) {
    e.frameT = 0;
    e.frame = (e.frame + 1) % 4;
  }
}

// Without a killer the combo and the shared score still grow, but no archer is credited and a drop
// appears at 480, 270.
void Simulation::onKill(Actor* killer, int points) {
  if (killer) bumpStreak(*killer);
  combo = std::min(ComboMax, combo + 1);
  comboT = ComboWindow;
  // The combo has already been raised, so a 100-point kill at combo 2 pays 300.
  const long long gain = static_cast<long long>(points) * std::max(1, combo);
  score += gain;
  if (killer) {
    killer->score += gain;
    std::string text(1, '+');
    text += std::to_string(gain);
    floatText(killer->x, killer->y - 10, std::move(text), "#f2f0eb");
  }
  if (random() < DropChance && !unlocked.empty()) {
    const std::size_t n = unlocked.size();
    std::size_t i = static_cast<std::size_t>(random() * static_cast<double>(n));
    // Guards against rounding up to n, which would read past the end.
    if (i >= n) i = n - 1;
    std::string_view kind = unlocked[i];
    // Hearts replace a chosen kind, so about 4.4% of kills leave a heart (0.22 x 0.2) and 17.6%
    // something unlocked.
    if (random() < HeartChance) kind = "heart";
    Pickup k;
    k.x = killer ? killer->x : 480;
    k.y = killer ? killer->y : 270;
    k.kind = kind;
    k.bob = 0;
    k.life = DropLife;
    pickups.push_back(k);
  }
}

} // namespace belvane
