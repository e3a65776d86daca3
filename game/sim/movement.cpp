// Archer movement and the platform collision that enemies share: running, the triple jump
// with coyote time and a jump buffer, wall slides and wall jumps, the dodge, drop-through,
// wrapping on all four edges and through pits, and stomps. Each archer is stepped once per
// tick in players order; collision asks the TileGrid only for the cells under the body.
#include "game/model/aim.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

constexpr const ArcherTuningTable& T = ArcherTuning;
constexpr double MoveDeadzone = 0.08; // |moveX| below this is no run input
constexpr double SubStep = 8;         // units, at most one TileGrid cell per sub-step
constexpr double OneWayReach = 6;     // units the feet may sink below a ledge's top and land
constexpr double CornerNudge = 8;     // units a rising head is slid past a corner
constexpr double DropHold = 0.18;     // s one-way platforms stay ignored after letting go
constexpr double WrapCooldown = 0.2;  // s between two vertical wraps
constexpr double PitEntrySpeed = 220; // units/s, the least falling speed out of a pit
constexpr double StompSpeed = 90;     // units/s of falling that makes a stomp

double countDown(double t, double dt) {
  return std::max(0.0, t - dt);
}

// An archer's bounce off the head it lands on.
void bounceOffHead(Actor& s) {
  s.vy = 0.72 * T.jumpVel;
  s.grounded = false;
  s.jumpsLeft = std::max(s.jumpsLeft, 1);
  s.invuln = std::max(s.invuln, 0.16);
  s.squash = 0.62;
}

} // namespace

void Simulation::stepPlayer(Actor& p, const InputFrame& f, double dt) {
  if (p.spawnT > 0) {
    p.spawnT = countDown(p.spawnT, dt);
    return;
  }
  if (p.dead) return;

  p.cooldown = countDown(p.cooldown, dt);
  p.dodgeCd = countDown(p.dodgeCd, dt);
  p.invuln = countDown(p.invuln, dt);
  p.flash = countDown(p.flash, dt);
  p.hurtT = countDown(p.hurtT, dt);
  p.slow = countDown(p.slow, dt);
  p.wrapCd = countDown(p.wrapCd, dt);
  p.wallLock = countDown(p.wallLock, dt);
  p.squash += (1 - p.squash) * std::min(1.0, 12 * dt);

  if (f.cycleLeft) cycle(p, -1);
  if (f.cycleRight) cycle(p, +1);
  if (std::abs(f.moveX) > MoveDeadzone) p.facing = f.moveX > 0 ? 1 : -1;

  SnappedAim aim;
  if (std::abs(f.aimX) + std::abs(f.aimY) > 0.32) {
    aim = snapAim(f.aimX, std::abs(f.aimY) < 0.12 ? 0 : f.aimY);
  } else if (std::abs(f.moveY) > 0.55) {
    aim = snapAim(std::abs(f.moveX) < 0.22 ? 0 : f.moveX, f.moveY);
  } else {
    aim = snapAim(p.facing, 0);
  }
  p.aimX = aim.x;
  p.aimY = aim.y;
  p.aimDir = aim.dir;

  if (f.jumpPressed) p.jumpBuf = T.jumpBuf;
  p.jumpBuf = countDown(p.jumpBuf, dt);

  // Ground memory. Leaving the ground without a jump costs the ground jump once the coyote
  // time is over; jumps given in the air are not a ground jump and stay.
  if (p.grounded && p.vy >= 0) {
    p.coyote = T.coyote;
    p.jumpsLeft = T.maxJumps;
    p.airJumps = false;
  } else {
    p.coyote = countDown(p.coyote, dt);
    if (p.coyote <= 0 && p.jumpsLeft == T.maxJumps && !p.airJumps) p.jumpsLeft = T.maxJumps - 1;
  }

  const std::size_t slot = static_cast<std::size_t>(p.slot) % dropIgnore.size();
  const double moon = rules.moon ? 0.42 : 1;
  if (p.dodgeT > 0) {
    p.dodgeT = countDown(p.dodgeT, dt);
    p.vy += 0.4 * T.gravityFall * moon * dt;
    collideMove(p, dt, dropIgnore[slot] > 0);
    tryWrap(p);
    refreshWall(p, dt);
    p.anim = Anim::Run;
    return;
  }

  const double s = p.slow > 0 ? 0.45 : 1;
  const double haste = rules.haste ? 1.36 : 1;
  double accel = (p.grounded ? T.groundAccel : T.airAccel) * s;
  if (rules.ice && p.grounded) accel *= 0.55;
  const double top = T.maxSpeed * s * haste * (rules.ice ? 1.1 : 1);
  const double target = f.moveX * top;
  if (std::abs(f.moveX) > MoveDeadzone) {
    p.vx += signOf(target - p.vx) * accel * dt;
    p.vx = clamp(p.vx, -top, top);
    p.facing = f.moveX > 0 ? 1 : -1;
  } else {
    double d = p.grounded ? T.friction : T.airDrag;
    if (rules.ice && p.grounded) d *= 0.07;
    if (std::abs(p.vx) <= d * dt) {
      p.vx = 0;
    } else {
      p.vx -= signOf(p.vx) * d * dt;
    }
  }

  p.vy += (p.vy < 0 ? T.gravityRise : T.gravityFall) * moon * dt;

  const int pressSide = signOf(f.moveX);
  if (!p.grounded && p.wall != 0 && p.wallLock <= 0 && p.vy > 40 && pressSide == p.wall) {
    p.vy = std::min(p.vy, T.wallSlide);
    if (std::floor(time * 14) != std::floor((time - dt) * 14)) {
      spark(p.wall == 1 ? p.x + p.w : p.x, p.y + 0.55 * p.h, "#9ec8d4", 2);
    }
  }
  p.vy = std::min(p.vy, T.maxFall * (rules.moon ? 0.55 : 1));

  // Short hop: only the ground jump and a wall jump, before any air jump.
  if (f.jumpReleased && p.vy < 0 && p.jumpsLeft == 2 && !p.airJumps) p.vy *= 0.48;

  const bool g = (p.grounded || p.coyote > 0) && p.vy >= -40;
  const bool pw = p.wall != 0 && pressSide == p.wall;
  const bool w = p.wallLock <= 0 && (pw || (p.wallCoyote > 0 && pressSide == p.lastWall));
  if (p.jumpBuf > 0 && (g || w || p.jumpsLeft > 0)) {
    jump(p, g);
    p.jumpBuf = 0;
  }

  if (f.drop) dropIgnore[slot] = DropHold;
  dropIgnore[slot] = countDown(dropIgnore[slot], dt);

  if (f.dodgePressed) dodge(p);
  if (f.shootPressed || f.shoot) shoot(p);

  const bool wasGrounded = p.grounded;
  collideMove(p, dt, dropIgnore[slot] > 0);
  tryWrap(p);
  refreshWall(p, dt);

  if (p.grounded && !wasGrounded && p.vy >= 0) {
    p.squash = 0.72;
    audio.play(SoundEffect::Land);
    spark(p.cx(), p.y + p.h, "#b8b0a4", 4);
  }

  if (p.grounded) {
    if (std::abs(p.vx) > 30) {
      p.anim = Anim::Run;
    } else if (p.anim != Anim::Shoot) {
      p.anim = Anim::Idle;
    }
  } else {
    p.anim = Anim::Jump;
  }
  if (p.anim == Anim::Shoot && p.frameT > 0.28) p.anim = p.grounded ? Anim::Idle : Anim::Jump;

  p.frameT += dt;
  const double rate = p.anim == Anim::Run ? 10 : 6;
  if (p.frameT > 1 / rate) {
    p.frameT = 0;
    p.frame = (p.frame + 1) % 4;
  }
}

void Simulation::replayStep(Actor& p, InputFrame f, double& dropHold) {
  f.shoot = f.shootPressed = f.cycleLeft = f.cycleRight = false;
  const std::size_t slot = static_cast<std::size_t>(p.slot) % dropIgnore.size();
  const double held = dropIgnore[slot];
  const std::size_t sounds = audio.pending().size();
  const std::size_t sparks = particles.size();
  const int jumped = p.jumps;
  dropIgnore[slot] = dropHold;
  stepPlayer(p, f, Tick);
  // The archers it may land on are where the last snapshot had them, as in the step it replays.
  for (const Actor& t : players) {
    if (landsOnArcher(p, t)) bounceOffHead(p);
  }
  dropHold = dropIgnore[slot];
  dropIgnore[slot] = held;
  audio.truncate(sounds);
  particles.resize(std::min(particles.size(), sparks));
  p.jumps = jumped;
}

void Simulation::jump(Actor& p, bool fromGround) {
  if (p.dodgeT > 0 || p.dead) return;
  int ws = 0;
  if (p.wall != 0) {
    ws = p.wall;
  } else if (p.wallCoyote > 0) {
    ws = p.lastWall;
  }

  if (fromGround) {
    p.vy = T.jumpVel;
    p.grounded = false;
    p.coyote = 0;
    p.jumpsLeft = 2;
    p.airJumps = false;
    p.squash = 1.25;
    audio.play(SoundEffect::Jump);
    spark(p.cx(), p.y + p.h, "#c8c4b8", 5);
  } else if (ws != 0 && p.wallLock <= 0) {
    p.vy = T.wallJumpVel;
    p.vx = -ws * T.wallKick;
    p.facing = -ws;
    p.grounded = false;
    p.coyote = 0;
    p.wall = 0;
    p.wallCoyote = 0;
    p.wallLock = T.wallLock;
    p.jumpsLeft = 2;
    p.airJumps = false;
    p.squash = 1.28;
    audio.play(SoundEffect::WallJump);
    burst(ws < 0 ? p.x : p.x + p.w, p.y + 0.45 * p.h, "#7ec8c4", 10);
  } else if (p.jumpsLeft > 0) {
    p.vy = p.jumpsLeft >= 2 ? T.doubleJumpVel : T.tripleJumpVel;
    p.jumpsLeft -= 1;
    p.squash = 1.3;
    audio.play(SoundEffect::Double);
    burst(p.cx(), p.y + p.h, p.jumpsLeft == 0 ? "#c96b56" : "#7ec8c4", 8);
  } else {
    return;
  }
  p.jumps += 1;
}

void Simulation::dodge(Actor& p) {
  if (p.dodgeCd > 0 || p.dead || p.spawnT > 0) return;
  p.dodgeT = T.dodgeTime;
  p.dodgeCd = T.dodgeCd;
  p.invuln = T.invulnDodge;
  const int dir = (p.aimDir == 4 || p.aimDir == 12) ? p.facing : (p.aimX < 0 ? -1 : 1);
  p.vx = dir * T.dodgeSpeed * (rules.haste ? 1.28 : 1);
  p.vy = std::min(p.vy, -40.0);
  audio.play(SoundEffect::Dodge);
  spark(p.cx(), p.cy(), "#f2f0eb", 8);
}

void Simulation::collideMove(Actor& a, double dt, bool dropThrough) {
  const double reach = std::max(std::abs(a.vx) * dt, std::abs(a.vy) * dt);
  const int n = std::max(1, static_cast<int>(std::ceil(reach / SubStep)));
  const double step = dt / n;
  a.grounded = false;
  for (int i = 0; i < n; ++i) {
    if (a.vx != 0) moveAxis(a, a.vx * step, 0);
    moveAxis(a, 0, a.vy * step, dropThrough, a.y + a.h);
  }

  const double feet = a.y + a.h;
  tiles.visit(a.x + 2, feet, a.w - 4, 4, [&](const TileCell& c) {
    if (c.oneWay && dropThrough) return false;
    if (!(a.x + a.w > c.x + 1 && a.x < c.x + c.w - 1)) return false;
    if (feet >= c.y - 1 && feet <= c.y + 3) {
      a.grounded = true;
      return true;
    }
    return false;
  });
}

void Simulation::moveAxis(Actor& a, double dx, double dy, bool dropThrough, double feetBefore) {
  a.x += dx;
  a.y += dy;
  tiles.begin();
  tiles.visit(a.x, a.y, a.w, a.h, [&](const TileCell& c) {
    if (tiles.marked(c.pi)) return false;
    if (!overlaps(a, c)) return false;
    if (c.oneWay) {
      if (dx != 0 || dropThrough || dy < 0 || feetBefore > c.y + OneWayReach) return false;
      a.y = c.y - a.h;
      a.vy = 0;
      a.grounded = true;
      return false;
    }
    if (dx != 0) {
      a.x = dx > 0 ? c.x - a.w : c.x + c.w;
      a.vx = 0;
      return false;
    }
    if (dy < 0) {
      const double l = (a.x + a.w) - c.x;
      const double r = (c.x + c.w) - a.x;
      const double nearest = std::min(l, r);
      if (nearest > 0 && nearest <= CornerNudge) {
        a.x = l < r ? c.x - a.w : c.x + c.w;
        if (!tiles.solidHit(a.x, a.y, a.w, a.h)) return false;
      }
      a.y = c.y + c.h;
      a.vy = 0;
      return false;
    }
    a.y = c.y - a.h;
    a.vy = 0;
    a.grounded = true;
    return false;
  });
}

int Simulation::probeWall(const Actor& a) const {
  const int r0 = static_cast<int>((a.y + 6) / 8);
  const int r1 = static_cast<int>((a.y + a.h - 6) / 8);
  const int left = static_cast<int>((a.x - 2) / 8);
  const int right = static_cast<int>((a.x + a.w + 1) / 8);
  for (int r = r0; r <= r1; ++r) {
    if (tiles.flagSolid(left, r)) return -1;
  }
  for (int r = r0; r <= r1; ++r) {
    if (tiles.flagSolid(right, r)) return 1;
  }
  return 0;
}

void Simulation::refreshWall(Actor& a, double dt) {
  if (a.wallLock > 0) {
    a.wall = 0;
    a.wallCoyote = countDown(a.wallCoyote, dt);
    return;
  }
  a.wall = probeWall(a);
  if (a.wall != 0 && !a.grounded) {
    a.wallCoyote = T.wallCoyote;
    a.lastWall = a.wall;
  } else {
    a.wallCoyote = countDown(a.wallCoyote, dt);
  }
}

bool Simulation::liftOntoFloor(Actor& a) {
  bool lifted = false;
  tiles.visit(a.x, a.y, a.w, a.h, [&](const TileCell& c) {
    if (c.oneWay || !overlaps(a, c)) return false;
    const double depth = a.y + a.h - c.y;
    if (depth <= 0 || depth > SubStep) return false;
    a.y = c.y - a.h;
    lifted = true;
    return false;
  });
  if (lifted) a.vy = std::min(a.vy, 0.0);
  return lifted;
}

void Simulation::tryWrap(Actor& a) {
  bool acrossSide = false;
  bool acrossEnd = false; // the top or the bottom
  if (a.x > ArenaW) {
    a.x -= ArenaW;
    acrossSide = true;
  } else if (a.x + a.w < 0) {
    a.x += ArenaW;
    acrossSide = true;
  }

  if (a.wrapCd <= 0) {
    const double c = a.x + a.w / 2;
    const double feet = a.y + a.h;
    bool inPit = false;
    if (!a.grounded && a.vy >= 0) {
      for (const PitDef& pit : pits) {
        if (pit.x <= c && c <= pit.x + pit.w && feet >= pit.y - 4) {
          inPit = true;
          break;
        }
      }
    }
    if (inPit || a.y > ArenaH) {
      if (rules.pitLottery && a.isArcher() && !isGuest()) {
        pitRoll(a, inPit);
      } else if (inPit) {
        a.y = -a.h + 6;
        a.vy = std::max(a.vy, PitEntrySpeed);
      } else {
        a.y -= ArenaH;
      }
      a.wrapCd = WrapCooldown;
      acrossEnd = true;
    } else if (a.y + a.h < 0) {
      a.y += ArenaH;
      a.wrapCd = WrapCooldown;
      acrossEnd = true;
    }
  }

  if (acrossSide || acrossEnd) {
    // Tiles do not wrap: a body wholly past a side edge has left the floor it ran on for that
    // step and sunk a little into the same floor on the other side. It lands on it, or the next
    // sideways move would push it out past the floor's end.
    a.grounded = acrossSide && !acrossEnd && liftOntoFloor(a);
    if (!a.grounded) a.coyote = 0;
  }
}

bool Simulation::isStomp(const Actor& s, const Actor& t) const {
  if (s.dead || s.spawnT > 0 || t.dead || t.invuln > 0 || !overlaps(s, t)) return false;
  const double feet = s.y + s.h;
  if (feet < t.y - 8 || feet > t.y + 0.48 * t.h + 8) return false;
  if (s.dodgeT > 0 && rules.dodgeStomp) return true;
  return s.vy >= StompSpeed;
}

bool Simulation::landsOnArcher(const Actor& s, const Actor& t) const {
  if (t.slot == s.slot || t.spawnT > 0) return false;
  // In the climb only a rival can be stomped, never a fellow climber.
  if (mode == Mode::Ascent && !t.isAi) return false;
  return isStomp(s, t);
}

bool Simulation::stomp(Actor& s, Actor& t) {
  if (t.king) return stompKing(s, t);
  const std::string_view color = t.isArcher() ? slotColor(t.slot).hex : "#c96b56";
  // On a guest the stomp only bounces and shows: the damage, the kill and the end of the match
  // come with the host's snapshots.
  const bool killed = !isGuest() && hurt(t, 9999, s.x, 40, color, &s);
  bounceOffHead(s);
  hitstop = std::max(hitstop, 0.06);
  spark(s.cx(), s.y + s.h, "#f2f0eb", 8);
  if (!t.isArcher() && killed) onKill(&s, killPoints(t));
  return true;
}

void Simulation::resolveStomps(bool frozen) {
  std::array<int, 4> order{};
  int count = 0;
  for (std::size_t i = 0; i < players.size() && count < 4; ++i) {
    const Actor& p = players[i];
    if (frozen && !movesThroughFreeze(p)) continue;
    if (!p.dead && p.spawnT <= 0 && p.vy >= StompSpeed) order[count++] = static_cast<int>(i);
  }
  // Highest feet first; ties keep players order (an insertion sort: stable, no allocation).
  for (int i = 1; i < count; ++i) {
    const int k = order[i];
    const double feet = players[k].y + players[k].h;
    int j = i - 1;
    for (; j >= 0 && players[order[j]].y + players[order[j]].h > feet; --j) order[j + 1] = order[j];
    order[j + 1] = k;
  }
  for (int k = 0; k < count; ++k) {
    Actor& s = players[order[k]];
    // A guest steps only its own archer; the others' bounces come from the host.
    if (isGuest() && s.slot != localSlot) continue;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      if (isStomp(s, enemies[i])) stomp(s, enemies[i]);
    }
    for (Actor& t : players) {
      if (landsOnArcher(s, t)) stomp(s, t);
    }
  }
}

} // namespace belvane
