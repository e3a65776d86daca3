#include "game/net/online_steps.hpp"

#include "game/net/sync_codec.hpp"

namespace belvane {

void netBeforeStep(NetSession& net, Simulation& sim) {
  if (net.isHost()) {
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
    } else {
      // Also the step that leaves "playing", so the result (or the pause) reaches the guests.
      net.tick += 1;
      std::string& out = net.scratch();
      out.clear();
      packWorld(out, sim, net.tick, false);
      net.sendSnap(out, sim.screen != Screen::Playing);
      net.consumeEdges();
    }
  }
  if (before == Screen::Playing && sim.screen == Screen::Paused) net.sendPause(true);
}

std::optional<RemoteApplied> netApplyFrame(NetSession& net, Simulation& sim, double nowMs) {
  if (net.isHost() || sim.screen != Screen::Playing) return std::nullopt;
  const std::optional<SnapFrame> snap = net.sample(nowMs);
  if (!snap) return std::nullopt;
  return applyRemote(sim, *snap);
}

} // namespace belvane
