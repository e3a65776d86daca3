// The host's baselines of the compact snapshots (see snapshot_baselines.hpp for the idea).
#include "game/net/snapshot_baselines.hpp"

#include "game/net/compact_snapshot.hpp"

#include <algorithm>

namespace belvane {

void SnapshotBaselines::reset() {
  sent_.clear();
  for (auto& ticks : acknowledged_) ticks.clear();
  lastBaseline_ = -1;
}

void SnapshotBaselines::acknowledge(int slot, long long tick) {
  if (slot < 0 || slot >= static_cast<int>(acknowledged_.size())) return;
  std::deque<long long>& ticks = acknowledged_[static_cast<std::size_t>(slot)];
  // A repeated acknowledgement is dropped here, so duplicates can't push other ticks out of the
  // bounded history.
  if (std::find(ticks.begin(), ticks.end(), tick) != ticks.end()) return;
  ticks.push_back(tick);
  while (ticks.size() > BaselineHistory) ticks.pop_front();
}

void SnapshotBaselines::forget(int slot) {
  if (slot >= 0 && slot < static_cast<int>(acknowledged_.size())) {
    acknowledged_[static_cast<std::size_t>(slot)].clear();
  }
}

bool SnapshotBaselines::holds(int slot, long long tick) const {
  if (slot < 0 || slot >= static_cast<int>(acknowledged_.size())) return false;
  const std::deque<long long>& ticks = acknowledged_[static_cast<std::size_t>(slot)];
  return std::find(ticks.begin(), ticks.end(), tick) != ticks.end();
}

void SnapshotBaselines::pack(std::string& out, const SnapFrame& state,
                             const std::vector<int>& slots, bool whole, bool paused) {
  const SnapFrame* baseline = nullptr;
  if (!whole && !slots.empty()) {
    // Walks from the newest frame back and stops at the first one that qualifies. A slot outside
    // the array makes holds return false, so a single such seat leads to a whole snapshot.
    for (auto it = sent_.rbegin(); it != sent_.rend() && !baseline; ++it) {
      // A baseline must be strictly older than the state being packed.
      if (it->tick >= state.tick) continue;
      const bool everyone =
          std::all_of(slots.begin(), slots.end(), [&](int slot) { return holds(slot, it->tick); });
      if (everyone) baseline = &*it;
    }
  }
  lastBaseline_ = baseline ? baseline->tick : -1;
  // Has to run before the state is stored: the baseline pointer refers into sent_, and trimming
  // the front below could destroy the very frame it points to.
  packCompact(out, state, baseline, paused);
  sent_.push_back(state);
  while (sent_.size() > BaselineHistory) sent_.pop_front();
}

} // namespace belvane
