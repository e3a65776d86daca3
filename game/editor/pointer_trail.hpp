#pragma once
// The pointer's events in the order the page saw them, kept for the designer between two of its
// ticks. The game samples the pointer once per step; the designer replays every press, move and
// release instead, so a click shorter than a frame still selects, and a drag runs from the point
// of its press to the point of its release whatever the frame rate.
//
// Consecutive moves keep only the latest one: every gesture of the designer depends on the
// press point and the current point alone, never on the path between. The trail holds a fixed
// number of events and drops the oldest beyond that (the page may send events while the designer
// is closed); recording allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace belvane {

struct PointerEvent {
  enum class Kind : std::uint8_t { Down, Move, Up };
  Kind kind = Kind::Move;
  int button = 0;  // Down and Up: 0 primary (also touch and pen), 2 secondary
  int buttons = 0; // Up: bit mask still held (1 primary, 2 secondary)
  double x = 0;    // CSS pixels from the canvas's top-left corner
  double y = 0;
};

class PointerTrail {
public:
  static constexpr std::size_t Capacity = 64;

  void down(double x, double y, int button);
  void move(double x, double y);
  // Up or cancel: at the last known position, which the page's moves have kept current.
  void up(int button, int buttons);

  std::span<const PointerEvent> events() const { return {events_.data(), count_}; }
  void clear() { count_ = 0; }

  // The latest position, also after `clear`.
  double x() const { return x_; }
  double y() const { return y_; }

private:
  void push(const PointerEvent& event);

  std::array<PointerEvent, Capacity> events_{};
  std::size_t count_ = 0;
  double x_ = 0, y_ = 0;
};

} // namespace belvane
