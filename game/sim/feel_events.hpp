#pragma once
// What an archer feels, for the pads that can rumble: the simulation raises one event when an
// archer is hit and lives, dies, or kills another. Like the sound queue it is bounded and keeps
// its storage, so a caller that never drains it costs nothing per step.
#include <array>
#include <cstddef>
#include <span>

namespace belvane {

enum class Feel {
  Hit,   // hurt and still standing
  Death, // hit points gone
  Kill,  // killed another archer
};

struct FeelEvent {
  int slot = 0; // the archer that feels it
  Feel feel = Feel::Hit;
  bool operator==(const FeelEvent&) const = default;
};

class FeelQueue {
public:
  static constexpr std::size_t capacity = 32; // events kept between two drains

  // Dropped when the queue is full (the page has not drained it for many frames).
  void raise(int slot, Feel feel) {
    if (count_ < capacity) events_[count_++] = {slot, feel};
  }
  std::span<const FeelEvent> pending() const { return {events_.data(), count_}; }
  void clear() { count_ = 0; }
  // Forgets the events after the first `n` (those a step raised that another source decides).
  void truncate(std::size_t n) {
    if (n < count_) count_ = n;
  }

private:
  std::array<FeelEvent, capacity> events_{};
  std::size_t count_ = 0;
};

} // namespace belvane
