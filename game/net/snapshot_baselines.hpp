#pragma once
// The host's side of the compact snapshots: the snapshots it sent lately and which of them each
// guest has said it holds. Each new snapshot is written against the newest one that every
// seated guest holds, so that every guest can read the one message all of them are sent; while
// there is none (a match's first snapshots, a guest that has stopped answering for a second) it
// goes whole. Owned by the host's NetSession; a guest keeps what it received in the session.
#include "game/net/sync_codec.hpp"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace belvane {

inline constexpr std::size_t BaselineHistory = 64; // snapshots kept for baselines: ~1 s

class SnapshotBaselines {
public:
  // Forgets everything (a new match: the guests forget their snapshots too).
  void reset();
  // The guest of `slot` holds snapshot `tick`.
  void acknowledge(int slot, long long tick);
  // Forgets what the guest of `slot` said (a new occupant of the seat).
  void forget(int slot);
  // Appends the message of `state` against the newest snapshot every one of `slots` holds
  // (whole when `whole` or when there is none), and keeps `state` as a possible baseline.
  void pack(std::string& out, const SnapFrame& state, const std::vector<int>& slots, bool whole,
            bool paused);
  // The baseline tick of the last message packed, -1 for a whole one.
  long long lastBaseline() const { return lastBaseline_; }

private:
  bool holds(int slot, long long tick) const;

  std::deque<SnapFrame> sent_;                        // oldest first
  std::array<std::deque<long long>, 4> acknowledged_; // per slot, the ticks said held, oldest first
  long long lastBaseline_ = -1;
};

} // namespace belvane
