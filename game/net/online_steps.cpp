#include "game/net/online_steps.hpp"

#include "game/model/constants.hpp"
#include "game/net/online_match.hpp"
#include "game/net/sync_codec.hpp"
#include "game/shell/world_capture.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace belvane {

void netBeforeStep(NetSession& net, Simulation& sim) {
  if (net.isHost()) {
    net.takeInputs();
    net.releaseQuietInputs();
    sim.netInputs = net.lastRemote;
    sim.inputSeq = net.steppedSeq;
    sim.netWaits = net.waits;
    sim.netCatchUp = net.catchUp;
  } else {
    followMembers(net, sim);
    // The input this step takes is the next one sent; the shots it fires carry its number.
    if (sim.localSlot >= 0 && sim.localSlot < 4) {
      sim.inputSeq[static_cast<std::size_t>(sim.localSlot)] = net.seq + 1;
    }
  }
}

void netAfterStep(NetSession& net, Simulation& sim, Screen before) {
  if (before == Screen::Playing || sim.screen == Screen::Playing) {
    if (!net.isHost()) {
      if (sim.screen == Screen::Playing && sim.localSlot >= 0) {
        Actor* me = sim.localPlayer();
        net.sendInput(sim.lastLocal, me ? me->aimDir : 0);
        if (me && !me->dead && me->spawnT <= 0) {
          const auto slot = static_cast<std::size_t>(me->slot) % sim.dropIgnore.size();
          net.prediction.record(net.seq, sim.lastLocal, *me, sim.dropIgnore[slot]);
        } else {
          net.prediction.clear();
        }
        if (me) OwnPrediction::ease(*me, Tick);
      }
    } else if (sim.screen != Screen::Playing) {
      // The step that leaves "playing": the result (or the pause) must reach the guests.
      netMatchEnded(net, sim);
      net.consumeEdges();
    } else {
      net.tick += 1;
      std::string& out = net.scratch();
      out.clear();
      captureWorld(net.world, sim, net.tick);
      net.packSnapshot(out, net.world, false, false);
      net.sendSnap(out);
      net.consumeEdges();
    }
  }
  if (before == Screen::Playing && sim.screen == Screen::Paused) net.sendPause(true);
}

void netMatchEnded(NetSession& net, Simulation& sim) {
  if (!net.isHost()) return;
  net.tick += 1;
  std::string& out = net.scratch();
  out.clear();
  captureWorld(net.world, sim, net.tick);
  net.packSnapshot(out, net.world, true, sim.screen == Screen::Paused);
  net.sendSnap(out, true);
}

std::optional<RemoteApplied> netApplyFrame(NetSession& net, Simulation& sim, double nowMs) {
  if (net.isHost() || sim.screen != Screen::Playing) return std::nullopt;
  const std::optional<SnapFrame> snap = net.sample(nowMs);
  if (!snap) return std::nullopt;
  // The own archer meets the host's word as soon as it comes: the newest snapshot.
  Correction correction;
  const SnapFrame& newest = net.snaps.back();
  const auto slot = static_cast<std::size_t>(sim.localSlot);
  Actor* me = sim.localPlayer();
  if (me && newest.tick > net.reconciledTick && slot < newest.players.size() &&
      slot < newest.acks.size()) {
    net.reconciledTick = newest.tick;
    const Pose& pose = newest.players[slot];
    if (!pose.dead && pose.spawnT <= 0 && !me->dead && me->spawnT <= 0) {
      correction = net.prediction.reconcile(sim, *me, pose, newest.acks[slot]);
      // Without the step the host names (lost in a stall), only a large drift is put right.
      if (!correction.applied) {
        const double dx = wrapDelta(me->x, pose.x, ArenaW);
        const double dy = wrapDelta(me->y, pose.y, ArenaH);
        if (std::hypot(dx, dy) > LocalCorrection) {
          writePose(sim, *me, pose);
          correction.snapped = true;
        }
      }
    }
  }
  // Where each other archer would be drawn now had no new snapshot come in: when the shown
  // world was carried on by velocity and real data takes over, the drawing eases across.
  const bool rejoin =
      net.shownAhead > 0 && snap->ahead < net.shownAhead && net.snaps.back().tick > net.shownNewest;
  std::vector<std::pair<double, double>> carried;
  if (rejoin) {
    std::deque<SnapFrame> before;
    for (const SnapFrame& f : net.snaps) {
      if (f.tick <= net.shownNewest) before.push_back(f);
    }
    if (const std::optional<SnapFrame> old = sampleSnaps(before, net.playoutTick)) {
      for (std::size_t i = 0; i < sim.players.size() && i < old->players.size(); ++i) {
        const Actor& p = sim.players[i];
        carried.emplace_back(old->players[i].x + p.nudgeX, old->players[i].y + p.nudgeY);
      }
    }
  }
  const double dt = net.shownAtMs < 0 ? 0 : std::clamp((nowMs - net.shownAtMs) / 1000, 0.0, 0.25);
  net.shownAhead = snap->ahead;
  net.shownNewest = net.snaps.back().tick;
  net.shownAtMs = nowMs;
  RemoteApplied applied = applyRemote(sim, *snap);
  blendRemoteArchers(sim, carried, rejoin && !carried.empty(), dt);
  applied.localSnapped = applied.localSnapped || correction.snapped;
  applied.correction = correction.snapped || correction.appeared ? 0 : correction.distance;
  return applied;
}

} // namespace belvane
