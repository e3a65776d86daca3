#include "game/net/online_steps.hpp"

#include "game/net/sync_codec.hpp"

namespace belvane {

void netBeforeStep(NetSession& net, Simulation& sim) {
  if (net.isHost()) {
    net.releaseQuietInputs();
    sim.netInputs = net.lastRemote;
  } else {
    sim.localSlot = net.localSlot;
  }
}

void netAfterStep(NetSession& net, Simulation& sim, Screen before) {
  if (before == Screen::Playing || sim.screen == Screen::Playing) {
    if (!net.isHost()) {
      if (sim.screen == Screen::Playing) {
        const Actor* me = sim.localPlayer();
        net.sendInput(sim.lastLocal, me ? me->aimDir : 0);
      }
    } else if (sim.screen != Screen::Playing) {
      // The step that leaves "playing": the result (or the pause) must reach the guests.
      netMatchEnded(net, sim);
      net.consumeEdges();
    } else {
      net.tick += 1;
      std::string& out = net.scratch();
      out.clear();
      packWorld(out, sim, net.tick, false);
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
  packWorld(out, sim, net.tick, false);
  net.sendSnap(out, true);
}

std::optional<RemoteApplied> netApplyFrame(NetSession& net, Simulation& sim, double nowMs) {
  if (net.isHost() || sim.screen != Screen::Playing) return std::nullopt;
  const std::optional<SnapFrame> snap = net.sample(nowMs);
  if (!snap) return std::nullopt;
  return applyRemote(sim, *snap);
}

} // namespace belvane
