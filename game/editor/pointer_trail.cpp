/*
 * Records the page's pointer calls as an ordered, bounded list of events; presses and moves
 * refresh a remembered position that a release reuses, and a coordinate that is not finite leaves
 * its previous value standing.
 */
#include "game/editor/pointer_trail.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

double finiteOr(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

} // namespace

void PointerTrail::down(double x, double y, int button) {
  x_ = finiteOr(x, x_);
  y_ = finiteOr(y, y_);
  push({PointerEvent::Kind::Down, button, 0, x_, y_});
}

void PointerTrail::move(double x, double y) {
  x_ = finiteOr(x, x_);
  y_ = finiteOr(y, y_);
  if (count_ > 0 && events_[count_ - 1].kind == PointerEvent::Kind::Move) {
    events_[count_ - 1].x = x_;
    events_[count_ - 1].y = y_;
    return;
  }
  push({PointerEvent::Kind::Move, 0, 0, x_, y_});
}

void PointerTrail::up(int button, int buttons) {
  push({PointerEvent::Kind::Up, button, buttons, x_, y_});
}

void PointerTrail::push(const PointerEvent& event) {
  if (count_ == Capacity) {
    // With 64 events held, index 1 moves to 0 and the new event lands at 63.
    std::move(events_.begin() + 1, events_.end(), events_.begin());
    --count_;
  }
  events_[count_++] = event;
}

} // namespace belvane
