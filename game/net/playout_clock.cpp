// The guest's playout clock (see playout_clock.hpp for the idea).
#include "game/net/playout_clock.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

void PlayoutClock::reset() {
  next_ = 0;
  count_ = 0;
  offset_ = 0;
  lastNow_ = 0;
  running_ = false;
}

void PlayoutClock::observe(long long tick, double atMs) {
  const double late = atMs - static_cast<double>(tick) * TickMs;
  // A NaN or infinite lateness would break the ordering std::sort needs, so it is dropped before
  // it takes a slot.
  if (!std::isfinite(late)) return;
  lateness_[next_] = late;
  next_ = (next_ + 1) % lateness_.size();
  if (count_ < lateness_.size()) ++count_;
}

// The offset at which all but the latest few snapshots of the window arrive in time.
double PlayoutClock::targetOffset() const {
  std::array<double, PlayoutWindow> sorted{};
  // The ring fills from slot 0, so its first count_ slots are the valid ones, before it wraps and
  // after.
  std::copy_n(lateness_.begin(), count_, sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count_));
  const double earliest = sorted[0];
  // A full window gives floor(0.97 × 119) = 115, which leaves out the four highest. Callers return
  // early at count_ 0, where count_ - 1 would wrap.
  const auto at =
      static_cast<std::size_t>(std::floor(PlayoutQuantile * static_cast<double>(count_ - 1)));
  const double high = sorted[std::min(at, count_ - 1)];
  return std::min(high, earliest + PlayoutMaxDelayMs) + PlayoutMarginMs;
}

double PlayoutClock::targetDelayMs() const {
  if (count_ == 0) return 0;
  const double earliest =
      *std::min_element(lateness_.begin(), lateness_.begin() + static_cast<std::ptrdiff_t>(count_));
  return targetOffset() - earliest;
}

double PlayoutClock::playoutTick(double nowMs) {
  if (count_ == 0) return 0;
  const double target = targetOffset();
  // Time running backwards restarts too: a negative dt would swap the clamp's bounds.
  if (!running_ || std::abs(target - offset_) > PlayoutResyncMs || nowMs < lastNow_) {
    offset_ = target;
    running_ = true;
  } else {
    const double dt = nowMs - lastNow_;
    // A larger offset means an earlier tick: over 10 ms it grows by at most 1 ms or shrinks by 0.4
    // ms.
    offset_ += std::clamp(target - offset_, -PlayoutSpeedUp * dt, PlayoutSlowDown * dt);
  }
  lastNow_ = nowMs;
  return (nowMs - offset_) / TickMs;
}

} // namespace belvane
