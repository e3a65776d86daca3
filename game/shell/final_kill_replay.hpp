#pragma once
// The deciding kill of a duel, shown again before the results. While a match is in play the
// page keeps its last states as the snapshots a guest unpacks from the host's messages (a guest
// captures the world it shows), in a ring made once and reused, so recording allocates nothing
// per tick. They are kept unpacked (world_capture.hpp), so showing one parses nothing: when a
// kill decides the duel, the newest states are merged into the world through the same path that
// shows a guest the host's world, a third as fast as they were recorded.
#include "game/net/sync_codec.hpp"

#include <array>
#include <cstddef>
#include <vector>

namespace belvane {

class Simulation;

inline constexpr std::size_t KillRingStates = 180; // 3 s of steps
inline constexpr std::size_t ReplayStates = 150;   // the last 2.5 s are shown
inline constexpr double ReplaySlowdown = 3;        // the replay's pace, a third
inline constexpr double StatesPerSecond = 60;      // one state per fixed step

// The last KillRingStates world states of the match in play.
class KillRing {
public:
  // A new match: the states of the last are forgotten; the storage is made once and kept.
  void begin();
  // Captures the world after a step (or, on a guest, as shown) into the oldest slot.
  void record(const Simulation& sim);
  std::size_t size() const { return count_; }
  // State `i`, oldest first; `i` below size().
  const SnapFrame& at(std::size_t i) const;
  // Bytes the ring holds, its storage included.
  std::size_t bytes() const;

private:
  std::vector<SnapFrame> slots_;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  long long tick_ = 0;
};

// Plays the newest states of a ring into a Simulation.
class FinalKillReplay {
public:
  // Starts on the newest ReplayStates of `ring` (fewer when it holds fewer); `slowdown` 1 runs
  // at the recorded pace. The match's final tally of `sim` (kills, stocks, score) stays shown
  // throughout. False when there is nothing to show.
  bool start(const KillRing& ring, const Simulation& sim, double slowdown, int killerSlot);
  bool active() const { return active_; }
  int killerSlot() const { return killer_; }
  // The ring index of the state on show.
  std::size_t shown() const { return shown_; }
  // `dt` seconds later: shows the state now due; on the last (the kill) the replay ends.
  void advance(Simulation& sim, double dt);
  // Shows the last state without its sounds and ends.
  void skip(Simulation& sim);
  // Ends without touching the world (a new match began under it).
  void stop() { active_ = false; }

private:
  void show(Simulation& sim, std::size_t index, bool withSounds);

  const KillRing* ring_ = nullptr;
  std::size_t first_ = 0;
  std::size_t last_ = 0;
  std::size_t shown_ = 0;
  double t_ = 0;
  double slowdown_ = ReplaySlowdown;
  int killer_ = -1;
  bool active_ = false;
  std::array<int, 4> kills_{};  // per slot, at the end of the match
  std::array<int, 4> stocks_{}; // per slot, at the end of the match
  long long score_ = 0;
};

} // namespace belvane
