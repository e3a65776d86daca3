// Each member below is what the snapshot reader would make of the packed message: a number
// rounded to the wire's step and scaled back, an arrow kind looked up in the table, an archer or
// holder named by slot. tests/shell/world_capture_test.cpp holds it to the wire path.
#include "game/shell/world_capture.hpp"

#include "game/model/constants.hpp"
#include "game/sim/match_modes.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>

namespace belvane {

namespace {

constexpr std::size_t ReservedArchers = 4;
constexpr std::size_t ReservedArrows = 32;
constexpr std::size_t ReservedTraps = 8;

// A value as it arrives after the wire's rounding.
double onWire(double v, double scale = 1) {
  return static_cast<double>(wire(v, scale)) / scale;
}

// The table's own entry of a kind (the first when unknown), as the reader returns it.
std::string_view tableKind(std::string_view kind) {
  return kindOf(kindCode(kind));
}

int slotOfId(const Simulation& sim, int id, int none) {
  int slot = none;
  for (const Actor& p : sim.players) {
    if (p.id == id) slot = p.slot;
  }
  return slot;
}

Pose poseOf(const Actor& p) {
  Pose pose;
  pose.x = onWire(p.x, PosScale);
  pose.y = onWire(p.y, PosScale);
  pose.vx = onWire(p.vx);
  pose.vy = onWire(p.vy);
  pose.hp = p.hp;
  pose.aimDir = p.aimDir & 15;
  pose.facing = p.facing < 0 ? -1 : 1;
  const int anim = static_cast<int>(p.anim);
  pose.anim = anim >= 0 && anim <= 3 ? p.anim : Anim::Idle;
  pose.arrow = tableKind(p.arrow);
  pose.stocks = p.stocks;
  pose.dead = p.dead;
  pose.spawnT = onWire(p.spawnT, TimeScale);
  pose.invuln = onWire(p.invuln, TimeScale);
  pose.frame = p.frame;
  pose.kills = p.kills;
  return pose;
}

ArrowPose arrowOf(const Simulation& sim, const Arrow& a) {
  ArrowPose pose;
  pose.id = a.id;
  pose.x = onWire(a.x, PosScale);
  pose.y = onWire(a.y, PosScale);
  pose.vx = onWire(a.vx);
  pose.vy = onWire(a.vy);
  pose.kind = tableKind(a.kind);
  pose.life = onWire(a.life, TimeScale);
  pose.owner = slotOfId(sim, a.owner, 0);
  pose.launch = a.launch > 0 ? a.launch : 0;
  return pose;
}

void captureExtras(WorldExtras& out, const Simulation& sim) {
  out.traps.clear();
  out.sudden.reset();
  const bool crown = sim.rules.crown && isDuel(sim.mode);
  if (!sim.rules.traps && !crown) return;
  for (std::size_t i = 0; i < sim.platforms.size(); ++i) {
    const Platform& pl = sim.platforms[i];
    if (!pl.trap || (*pl.trap != "crack" && *pl.trap != "nova")) continue;
    TrapPose t;
    t.platform = static_cast<int>(i);
    t.trap = *pl.trap == "crack" ? "crack" : "nova";
    // Armed traps never round down to "spent".
    t.trapT = pl.trapT < 0
                  ? -1
                  : (pl.trapT == 0 ? 0 : std::max(1 / TimeScale, onWire(pl.trapT, TimeScale)));
    out.traps.push_back(t);
  }
  if (crown) {
    SuddenPose d;
    d.sudden = sim.sudden;
    d.clock = onWire(sim.clock, TimeScale);
    d.crownX = onWire(sim.crown.x, PosScale);
    d.crownY = onWire(sim.crown.y, PosScale);
    d.holder = slotOfId(sim, sim.crown.holder, -1);
    d.alive = sim.crown.alive;
    out.sudden = d;
  }
}

} // namespace

void reserveCapture(SnapFrame& out) {
  out.players.reserve(ReservedArchers);
  out.arrows.reserve(ReservedArrows);
  out.stocks.reserve(ReservedArchers);
  out.acks.reserve(ReservedArchers);
  out.result.reserve(15);
  if (!out.extras) out.extras.emplace();
  out.extras->traps.reserve(ReservedTraps);
}

void captureWorld(SnapFrame& out, const Simulation& sim, long long tick) {
  out.at = 0;
  out.tick = tick;
  out.players.clear();
  out.stocks.clear();
  out.acks.clear();
  for (const Actor& p : sim.players) {
    out.players.push_back(poseOf(p));
    out.stocks.push_back(p.stocks);
    if (out.acks.size() < 4) {
      const auto slot = static_cast<std::size_t>(p.slot);
      out.acks.push_back(slot < sim.inputSeq.size() ? sim.inputSeq[slot] : 0);
    }
  }
  out.arrows.clear();
  for (const Arrow& a : sim.arrows) out.arrows.push_back(arrowOf(sim, a));
  out.score = sim.score;
  out.result = sim.resultKey.empty() ? sim.result : sim.resultKey;
  out.paused = sim.screen == Screen::Paused;
  if (!out.extras) out.extras.emplace();
  captureExtras(*out.extras, sim);
}

} // namespace belvane
