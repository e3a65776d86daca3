#include "game/shell/final_kill_replay.hpp"

#include "game/net/remote_world.hpp"
#include "game/shell/world_capture.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

void KillRing::begin() {
  if (slots_.empty()) {
    slots_.resize(KillRingStates);
    for (SnapFrame& s : slots_) reserveCapture(s);
  }
  next_ = 0;
  count_ = 0;
  tick_ = 0;
}

void KillRing::record(const Simulation& sim) {
  if (slots_.empty()) begin();
  captureWorld(slots_[next_], sim, ++tick_); // the slot's storage is kept
  next_ = (next_ + 1) % slots_.size();
  count_ = std::min(count_ + 1, slots_.size());
}

const SnapFrame& KillRing::at(std::size_t i) const {
  const std::size_t oldest = (next_ + slots_.size() - count_) % slots_.size();
  return slots_[(oldest + i) % slots_.size()];
}

std::size_t KillRing::bytes() const {
  std::size_t total = sizeof(*this) + slots_.capacity() * sizeof(SnapFrame);
  for (const SnapFrame& s : slots_) {
    total += s.players.capacity() * sizeof(Pose) + s.arrows.capacity() * sizeof(ArrowPose) +
             s.stocks.capacity() * sizeof(int) + s.acks.capacity() * sizeof(long long) +
             s.result.capacity();
    if (s.extras) total += sizeof(WorldExtras) + s.extras->traps.capacity() * sizeof(TrapPose);
  }
  return total;
}

bool FinalKillReplay::start(const KillRing& ring, const Simulation& sim, double slowdown,
                            int killerSlot) {
  active_ = false;
  if (ring.size() == 0) return false;
  for (std::size_t i = 0; i < sim.players.size() && i < kills_.size(); ++i) {
    kills_[i] = sim.players[i].kills;
    stocks_[i] = sim.players[i].stocks;
  }
  score_ = sim.score;
  ring_ = &ring;
  last_ = ring.size() - 1;
  first_ = ring.size() > ReplayStates ? ring.size() - ReplayStates : 0;
  shown_ = first_;
  t_ = 0;
  slowdown_ = std::max(1.0, slowdown);
  killer_ = killerSlot;
  active_ = true;
  return true;
}

void FinalKillReplay::advance(Simulation& sim, double dt) {
  if (!active_) return;
  const bool opening = t_ == 0;
  t_ += dt;
  // The small margin keeps the float sum of frame times from showing a state one frame late.
  const double due = std::floor(t_ * StatesPerSecond / slowdown_ + 1e-6);
  const std::size_t index = std::min(last_, first_ + static_cast<std::size_t>(due));
  if (opening || index != shown_) show(sim, index, index == last_);
  if (index == last_) active_ = false;
}

void FinalKillReplay::skip(Simulation& sim) {
  if (!active_) return;
  show(sim, last_, false);
  active_ = false;
}

void FinalKillReplay::show(Simulation& sim, std::size_t index, bool withSounds) {
  shown_ = index;
  const SnapFrame& snap = ring_->at(index);
  // Every archer is shown as recorded: none is this page's own while replaying.
  const int localSlot = sim.localSlot;
  sim.localSlot = -1;
  const std::size_t heard = sim.audio.pending().size();
  applyRemote(sim, snap);
  sim.localSlot = localSlot;
  // The tally is the match's result, not a moment of it.
  for (std::size_t i = 0; i < sim.players.size() && i < kills_.size(); ++i) {
    sim.players[i].kills = kills_[i];
    sim.players[i].stocks = stocks_[i];
  }
  sim.score = score_;
  // The match's sounds were heard when they happened; only the kill itself is heard again.
  sim.audio.truncate(heard);
  if (withSounds) {
    sim.audio.play(SoundEffect::Death);
    sim.audio.play(SoundEffect::KillCall);
  }
}

} // namespace belvane
