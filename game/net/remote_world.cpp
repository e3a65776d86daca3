// The guest's view of the host's world: sampling the snapshot buffer and merging a snapshot into
// the local Simulation (see remote_world.hpp for the idea).
#include "game/net/remote_world.hpp"

#include "game/model/aim.hpp"
#include "game/model/constants.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace belvane {

namespace {

double lerp(double a, double b, double s) {
  return a + (b - a) * s;
}

// The guest's own arrow runs ahead of the host's copy of it (the snapshot shown is older than
// the guest's own moment), on the same path. The point of the host's path nearest to the own
// arrow (the host's arrow flown forward up to OwnArrowLookAhead steps, as an arrow flies) is
// where the own arrow should be; it is eased there, never moved at once.
void followHostArrow(Arrow& own, const ArrowPose& host) {
  constexpr double dt = 1.0 / 60;
  double x = host.x, y = host.y, vx = host.vx, vy = host.vy;
  double bestX = x, bestY = y, bestVx = vx, bestVy = vy, best = -1;
  for (int step = 0; step <= OwnArrowLookAhead; ++step) {
    const double dx = wrapDelta(own.x, x, ArenaW);
    const double dy = y - own.y;
    const double d = dx * dx + dy * dy;
    if (best < 0 || d < best) {
      best = d;
      bestX = own.x + dx;
      bestY = y;
      bestVx = vx;
      bestVy = vy;
    }
    vy = std::min(vy + ArcherTuning.arrowG * dt, ArcherTuning.maxFall);
    x += vx * dt;
    y += vy * dt;
  }
  own.x = lerp(own.x, bestX, OwnArrowEase);
  own.y = lerp(own.y, bestY, OwnArrowEase);
  own.vx = lerp(own.vx, bestVx, OwnArrowEase);
  own.vy = lerp(own.vy, bestVy, OwnArrowEase);
}

// A snapshot with every position advanced by its velocity over `t` seconds.
SnapFrame extrapolate(const SnapFrame& b, double t) {
  SnapFrame out = b;
  for (Pose& p : out.players) {
    p.x += p.vx * t;
    p.y += p.vy * t;
  }
  for (ArrowPose& a : out.arrows) {
    a.x += a.vx * t;
    a.y += a.vy * t;
  }
  return out;
}

// Trap tiles and the sudden-death crown as the host holds them.
void applyExtras(Simulation& sim, const WorldExtras& extras) {
  bool regrid = false;
  for (const TrapPose& t : extras.traps) {
    if (t.platform < 0 || t.platform >= static_cast<int>(sim.platforms.size())) continue;
    Platform& pl = sim.platforms[static_cast<std::size_t>(t.platform)];
    const bool wasSpent = pl.trap && pl.trapT == 0;
    const bool known = pl.trap && *pl.trap == t.trap;
    if (!known) {
      pl.trap = std::string(t.trap);
      regrid = regrid || t.trap == "crack";
    }
    pl.trapT = t.trapT;
    const bool spent = t.trapT == 0;
    if (spent && !wasSpent) {
      // The host fired it: show the burst here too (the nova also throws the own archer).
      sim.fireTrap(pl);
      regrid = regrid || t.trap == "crack";
    } else if (!spent && wasSpent) {
      regrid = true;
    }
  }
  if (regrid) sim.tiles.build(sim.platforms);
  if (extras.sudden) {
    const SuddenPose& d = *extras.sudden;
    sim.sudden = d.sudden;
    sim.clock = d.clock;
    sim.crown.x = d.crownX;
    sim.crown.y = d.crownY;
    sim.crown.alive = d.alive;
    sim.crown.holder = -1;
    if (d.holder >= 0 && d.holder < static_cast<int>(sim.players.size())) {
      sim.crown.holder = sim.players[static_cast<std::size_t>(d.holder)].id;
    }
  }
}

} // namespace

double wrapDelta(double from, double to, double span) {
  double d = to - from;
  if (d > span / 2) d -= span;
  if (d < -span / 2) d += span;
  return d;
}

Pose lerpPose(const Pose& a, const Pose& b, double s) {
  const double dx = wrapDelta(a.x, b.x, ArenaW);
  const double dy = wrapDelta(a.y, b.y, ArenaH);
  if (std::abs(dx) > PoseSnapX || std::abs(dy) > PoseSnapY) return s < 0.5 ? a : b;
  Pose out = b;
  out.x = a.x + dx * s;
  out.y = a.y + dy * s;
  out.vx = lerp(a.vx, b.vx, s);
  out.vy = lerp(a.vy, b.vy, s);
  return out;
}

std::optional<SnapFrame> sampleSnaps(const std::deque<SnapFrame>& snaps, double playoutTick) {
  if (snaps.empty()) return std::nullopt;
  const SnapFrame& newest = snaps.back();
  // The host sends none after the snapshot that ends its match: it is shown as it is, or the
  // result would never arrive.
  if (!newest.result.empty()) return newest;
  if (playoutTick >= static_cast<double>(newest.tick)) {
    const double ahead =
        std::min((playoutTick - static_cast<double>(newest.tick)) * Tick, MaxExtrapolation);
    SnapFrame out = extrapolate(newest, ahead);
    out.ahead = ahead;
    return out;
  }
  if (playoutTick <= static_cast<double>(snaps.front().tick)) return snaps.front();
  std::size_t i = 0;
  while (i + 2 < snaps.size() && static_cast<double>(snaps[i + 1].tick) <= playoutTick) ++i;
  const SnapFrame& a = snaps[i];
  const SnapFrame& b = snaps[i + 1];
  if (a.tick == b.tick) return b;
  const double s = std::clamp(
      (playoutTick - static_cast<double>(a.tick)) / static_cast<double>(b.tick - a.tick), 0.0, 1.0);
  SnapFrame out = b;
  out.players.clear();
  for (std::size_t k = 0; k < a.players.size(); ++k) {
    out.players.push_back(k < b.players.size() ? lerpPose(a.players[k], b.players[k], s)
                                               : a.players[k]);
  }
  // An arrow that B no longer holds struck or ran out between the two: it is gone.
  for (ArrowPose& arrow : out.arrows) {
    for (const ArrowPose& before : a.arrows) {
      if (before.id != arrow.id) continue;
      arrow.x = before.x + wrapDelta(before.x, arrow.x, ArenaW) * s;
      arrow.y = before.y + wrapDelta(before.y, arrow.y, ArenaH) * s;
      arrow.vx = lerp(before.vx, arrow.vx, s);
      arrow.vy = lerp(before.vy, arrow.vy, s);
      arrow.life = lerp(before.life, arrow.life, s);
      break;
    }
  }
  return out;
}

void blendRemoteArchers(Simulation& sim, const std::vector<std::pair<double, double>>& from,
                        bool rejoin, double dt) {
  for (std::size_t i = 0; i < sim.players.size(); ++i) {
    Actor& p = sim.players[i];
    if (static_cast<int>(i) == sim.localSlot) continue;
    if (p.dead || p.spawnT > 0) {
      p.nudgeX = p.nudgeY = p.nudgeT = 0;
      continue;
    }
    if (rejoin && i < from.size()) {
      const double dx = wrapDelta(p.x, from[i].first, ArenaW);
      const double dy = wrapDelta(p.y, from[i].second, ArenaH);
      // A jump beyond these is a wrap or a respawn, shown as it is.
      if (std::abs(dx) <= PoseSnapX && std::abs(dy) <= PoseSnapY) {
        p.nudgeX = dx;
        p.nudgeY = dy;
        p.nudgeT = std::clamp(std::hypot(dx, dy) / RemoteCatchUpSpeed, RemoteBlendSeconds,
                              RemoteBlendMaxSeconds);
        continue;
      }
      p.nudgeX = p.nudgeY = p.nudgeT = 0;
      continue;
    }
    if (p.nudgeT <= 0) {
      p.nudgeX = p.nudgeY = p.nudgeT = 0;
      continue;
    }
    const double k = std::min(1.0, dt / p.nudgeT);
    p.nudgeX -= p.nudgeX * k;
    p.nudgeY -= p.nudgeY * k;
    p.nudgeT -= dt;
  }
}

void writePose(Simulation& /*sim*/, Actor& p, const Pose& pose) {
  p.x = pose.x;
  p.y = pose.y;
  p.vx = pose.vx;
  p.vy = pose.vy;
  p.hp = pose.hp;
  p.aimDir = pose.aimDir & 15;
  const Vec2 aim = aimVector(p.aimDir);
  p.aimX = aim.x;
  p.aimY = aim.y;
  p.facing = pose.facing;
  p.anim = pose.anim;
  p.arrow = pose.arrow.empty() ? ArrowTable[0].kind : pose.arrow;
  p.stocks = pose.stocks;
  p.dead = pose.dead;
  p.spawnT = pose.spawnT;
  p.invuln = pose.invuln;
  p.frame = pose.frame;
  p.kills = pose.kills;
}

RemoteApplied applyRemote(Simulation& sim, const SnapFrame& snap) {
  RemoteApplied report;
  // 1. Kills before the snapshot, by slot.
  std::array<int, 4> killsBefore{};
  for (std::size_t i = 0; i < sim.players.size() && i < killsBefore.size(); ++i) {
    killsBefore[i] = sim.players[i].kills;
  }

  // 2. Every archer the guest already has.
  std::array<bool, 4> newlyDead{};
  const std::size_t known = std::min(snap.players.size(), sim.players.size());
  for (std::size_t i = 0; i < known; ++i) {
    Actor& p = sim.players[i];
    const Pose& pose = snap.players[i];
    const bool wasDead = p.dead;
    if (static_cast<int>(i) == sim.localSlot) {
      p.hp = pose.hp;
      p.stocks = pose.stocks;
      p.kills = pose.kills;
      p.dead = pose.dead;
      p.arrow = pose.arrow.empty() ? ArrowTable[0].kind : pose.arrow;
      p.invuln = pose.invuln;
      if (pose.dead || pose.spawnT > 0) {
        writePose(sim, p, pose);
      } else if (snap.acks.empty()) {
        double dx = pose.x - p.x;
        double dy = pose.y - p.y;
        if (dx > ArenaW / 2) dx -= ArenaW;
        if (dx < -ArenaW / 2) dx += ArenaW;
        if (dy > ArenaH / 2) dy -= ArenaH;
        if (dy < -ArenaH / 2) dy += ArenaH;
        if (std::hypot(dx, dy) > LocalCorrection) {
          writePose(sim, p, pose);
          report.localSnapped = true;
        }
      }
    } else {
      writePose(sim, p, pose);
    }
    if (i < newlyDead.size()) newlyDead[i] = pose.dead && !wasDead;
  }

  // 3. The kill call and the splash of each new death.
  for (std::size_t i = 0; i < known && i < newlyDead.size(); ++i) {
    if (!newlyDead[i]) continue;
    report.newlyDead += 1;
    sim.audio.play(SoundEffect::KillCall);
    for (std::size_t k = 0; k < sim.players.size() && k < killsBefore.size(); ++k) {
      if (k != i && sim.players[k].kills > killsBefore[k]) {
        sim.triggerDeathSplash(sim.players[k]);
        break;
      }
    }
  }

  // 4. Archers the guest does not have yet.
  for (std::size_t i = sim.players.size(); i < snap.players.size() && i < 4; ++i) {
    const Pose& pose = snap.players[i];
    Actor p = sim.makePlayer(static_cast<int>(i), pose.x, pose.y, false,
                             pose.arrow.empty() ? ArrowTable[0].kind : pose.arrow);
    writePose(sim, p, pose);
    sim.players.push_back(p);
  }

  // 5. The host's arrows, then the own predictions that no host arrow confirms yet. A shot
  // names the input that fired it: the host's arrow of that input replaces the prediction, and
  // once the host has stepped the input, a prediction without one (the host's arrow already
  // struck, or never left) is gone too. Shots of an older host are matched by kind and place.
  const auto local = static_cast<std::size_t>(sim.localSlot);
  const long long acked = local < snap.acks.size() ? snap.acks[local] : -1;
  std::vector<Arrow> predicted;
  const auto ownShot = [&](const ArrowPose& r) {
    return r.launch > 0 && r.owner == sim.localSlot && r.launch <= sim.ownShotHigh;
  };
  for (const Arrow& a : sim.arrows) {
    if (!a.pred || a.dead) continue;
    // A hit this page showed keeps its moment.
    if (a.stuckT > 0) {
      predicted.push_back(a);
      continue;
    }
    if (a.life <= PredictedKeepLife) continue;
    if (a.launch > 0 && acked >= 0) {
      if (a.launch > acked) {
        predicted.push_back(a);
        continue;
      }
      // The host has fired it: the own arrow stays, eased onto the host's path; once the host's
      // arrow has ended (struck, or gone), so has this one.
      const auto host =
          std::find_if(snap.arrows.begin(), snap.arrows.end(), [&](const ArrowPose& r) {
            return r.launch == a.launch && r.owner == sim.localSlot;
          });
      if (host == snap.arrows.end()) continue;
      Arrow kept = a;
      followHostArrow(kept, *host);
      predicted.push_back(kept);
      continue;
    }
    bool confirmed = false;
    for (const ArrowPose& r : snap.arrows) {
      if (r.kind != a.kind) continue;
      double dx = r.x - a.x;
      if (dx > ArenaW / 2) dx -= ArenaW;
      if (dx < -ArenaW / 2) dx += ArenaW;
      const double dy = r.y - a.y;
      if (std::hypot(dx, dy) <= PredictedMatch) {
        confirmed = true;
        break;
      }
    }
    if (!confirmed) predicted.push_back(a);
  }
  sim.arrows.clear();
  for (const ArrowPose& r : snap.arrows) {
    // The host's copies of the own shots are drawn through the own arrows.
    if (ownShot(r)) continue;
    Arrow a;
    a.id = r.id;
    a.x = r.x;
    a.y = r.y;
    a.w = 14;
    a.h = 6;
    a.vx = r.vx;
    a.vy = r.vy;
    a.kind = r.kind.empty() ? ArrowTable[0].kind : r.kind;
    a.life = r.life;
    a.owner = r.owner >= 0 && r.owner < static_cast<int>(sim.players.size())
                  ? sim.players[static_cast<std::size_t>(r.owner)].id
                  : -1;
    sim.arrows.push_back(a);
  }
  sim.arrows.insert(sim.arrows.end(), predicted.begin(), predicted.end());

  // 6. Score, and the state only the host can hold.
  sim.score = snap.score;
  if (snap.extras) applyExtras(sim, *snap.extras);

  // 7. The result, labelled from this browser's point of view.
  if (!snap.result.empty()) {
    sim.resultKey = snap.result;
    sim.result = sim.labelResult(snap.result);
    if (sim.screen == Screen::Playing || sim.screen == Screen::Paused) sim.screen = Screen::Results;
  }
  return report;
}

} // namespace belvane
