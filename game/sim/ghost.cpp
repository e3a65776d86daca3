// The mirror ghost: every tick the local archer's pose goes into an 8-second recording, and
// once the recording is full an echo archer replays it, shots and all, against everyone. The
// ghost is no member of `players`: arrows pass through it, enemies ignore it, its own arrows
// are unowned and its stocks never decide a match. The live human archers touch it here:
// a stomp kills it like any archer (and counts), a plain touch hurts the archer. Runs from
// stepMutators on the host or offline; a dead ghost comes back after its respawn delay.
#include "game/model/aim.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>

namespace belvane {

namespace {

constexpr double GhostLead = 8;     // s of clock after which it may appear in a busy climb
constexpr int GhostStocks = 99;     // never runs out
constexpr double StompSpeed = 90;   // units/s of falling that spares a toucher
constexpr double TouchKnock = 160;  // units/s
constexpr double BannerGhost = 1.1; // s

} // namespace

void Simulation::stepGhost(double dt) {
  if (!rules.ghost) return;
  recordGhost();
  if (!ghost) summonGhost();
  if (!ghost) return;

  Actor& g = *ghost;
  if (g.dead) {
    g.spawnT -= dt;
    if (g.spawnT > 0) return;
    g.dead = false;
    g.spawnT = 0;
    g.hp = g.maxHp;
    dressPlayer(g); // a fresh life: a Phoenix charge again
    ghostI = 0;
  }
  // Nothing else steps the ghost, so its own timers run down here.
  g.invuln = std::max(0.0, g.invuln - dt);
  g.flash = std::max(0.0, g.flash - dt);
  g.hurtT = std::max(0.0, g.hurtT - dt);
  replayGhost(g);
  touchGhost(g);
}

void Simulation::recordGhost() {
  const Actor* p = localPlayer();
  if (!p || p->dead) return;
  GhostFrame f;
  f.x = p->x;
  f.y = p->y;
  f.vx = p->vx;
  f.vy = p->vy;
  f.facing = p->facing;
  f.aimDir = p->aimDir;
  f.anim = p->anim;
  f.shoot = p->anim == Anim::Shoot && p->frame == 0;
  ghostBuf.push(f);
}

void Simulation::summonGhost() {
  if (!ghostBuf.full()) return;
  if (mode == Mode::Ascent && clock <= GhostLead) {
    // In the climb it waits for a lull between waves, or for the match to run a while.
    if (!spawnQ.empty()) return;
    for (const Actor& e : enemies) {
      if (!e.dead) return;
    }
  }
  const Actor* local = localPlayer();
  const GhostFrame& f = ghostBuf[0];
  Actor g = makePlayer(local ? local->slot : localSlot, f.x, f.y, true, "bolt");
  g.x = f.x;
  g.y = f.y;
  g.invuln = 0;
  g.spawnT = 0;
  g.stocks = GhostStocks;
  ghost = g;
  ghostI = 0;
  banner = "Mirror ghost";
  bannerT = BannerGhost;
}

void Simulation::replayGhost(Actor& g) {
  if (ghostI < 0 || ghostI >= static_cast<int>(ghostBuf.size())) {
    ghostI = 0;
    return;
  }
  const GhostFrame& f = ghostBuf[static_cast<std::size_t>(ghostI)];
  g.x = f.x;
  g.y = f.y;
  g.vx = f.vx;
  g.vy = f.vy;
  g.facing = f.facing;
  g.aimDir = f.aimDir;
  g.anim = f.anim;
  const Vec2 aim = aimVector(f.aimDir);
  g.aimX = aim.x;
  g.aimY = aim.y;
  if (f.shoot) {
    // It fires what the archer it mirrors carries now.
    const Actor* local = localPlayer();
    const std::string_view own = g.arrow;
    g.arrow = local ? local->arrow : internArrowKind("bolt");
    g.cooldown = 0;
    shoot(g);
    g.arrow = own;
  }
  ghostI += 1;
  if (ghostI >= static_cast<int>(ghostBuf.size())) ghostI = 0;
}

void Simulation::touchGhost(Actor& g) {
  for (Actor& p : players) {
    if (g.dead) return;
    if (p.dead || p.isAi || p.spawnT > 0) continue;
    if (isStomp(p, g)) {
      stomp(p, g);
    } else if (overlaps(p, g) && p.invuln <= 0 && g.invuln <= 0 && p.vy < StompSpeed) {
      hurt(p, 1, g.x, TouchKnock, "#c9b8ff");
    }
  }
}

} // namespace belvane
