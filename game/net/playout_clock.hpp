#pragma once
// When a guest shows the host's world. Every snapshot says which host tick it holds and arrives
// at some moment of the guest's clock; the difference (arrival time less the tick's nominal
// time) is that snapshot's lateness. The earliest arrivals show how the two clocks line up, the
// spread above them is the link's jitter. The guest shows the world at a playout tick that
// trails its estimate of the host's clock by just enough that nearly every snapshot is in
// before it is needed, plus one tick so that a lone lost snapshot is bridged by its neighbours.
// The delay follows the measured spread, and the playout clock never jumps to meet it: it runs
// a little slower or faster until it has. Owned by the guest's NetSession, fed by each
// received snapshot and read once per drawn frame.
#include <array>
#include <cstddef>

namespace belvane {

inline constexpr double TickMs = 1000.0 / 60;     // ms of host time per snapshot tick
inline constexpr std::size_t PlayoutWindow = 120; // latenesses kept: two seconds of snapshots
inline constexpr double PlayoutQuantile = 0.97;   // share of snapshots that arrive in time
inline constexpr double PlayoutMarginMs = TickMs; // bridges one lost snapshot
inline constexpr double PlayoutMaxDelayMs = 250;  // ms beyond the earliest arrivals, at most
inline constexpr double PlayoutSlowDown = 0.10;   // playout may run 10 % slow to grow the delay
inline constexpr double PlayoutSpeedUp = 0.04;    // ... and 4 % fast to shrink it
inline constexpr double PlayoutResyncMs = 300;    // farther off than this: start over at once

class PlayoutClock {
public:
  // Forgets everything (a new match).
  void reset();
  // A snapshot of tick `tick` arrived at `atMs`.
  void observe(long long tick, double atMs);
  // The host tick (fractional) to show at `nowMs`; moves the playout clock toward its target.
  // Nothing is known before the first snapshot: 0.
  double playoutTick(double nowMs);
  // The delay it aims for now, in ms beyond the earliest arrivals (the jitter it covers).
  double targetDelayMs() const;
  bool known() const { return count_ > 0; }

private:
  double targetOffset() const;

  std::array<double, PlayoutWindow> lateness_{}; // ms: arrival less tick × TickMs, ring
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  double offset_ = 0;  // ms: the playout tick is (now − offset_) / TickMs
  double lastNow_ = 0; // ms of the last playoutTick call
  bool running_ = false;
};

} // namespace belvane
