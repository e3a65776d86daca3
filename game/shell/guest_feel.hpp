#pragma once
// What an online guest's own archer felt, read from the host's snapshots. A guest does not judge
// hits (the host does and sends the outcome), so its pad learns of a hit, a death or a kill from
// the archer's hit points, state and kills changing between one snapshot and the next. Only
// snapshots newer than the last one looked at count, so nothing is felt twice.
#include "game/net/sync_codec.hpp"
#include "game/sim/feel_events.hpp"

namespace belvane {

class GuestFeel {
public:
  // A new match: the next snapshot is the starting point and raises nothing.
  void reset() { known_ = false; }
  // Raises into `feel` what archer `slot` felt between the last snapshot looked at and `newest`.
  void observe(const SnapFrame& newest, int slot, FeelQueue& feel);

private:
  bool known_ = false;
  long long tick_ = 0;
  int hp_ = 0;
  int kills_ = 0;
  bool dead_ = false;
};

} // namespace belvane
