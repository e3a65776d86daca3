#include "game/render/round_rect.hpp"

#include <algorithm>
#include <numbers>

namespace belvane {

void roundRectPath(DisplayList& list, float x, float y, float w, float h, float radius) {
  constexpr float half = std::numbers::pi_v<float> / 2;
  const float r = std::max(0.f, std::min({radius, w / 2, h / 2}));
  // Each arc joins the previous corner with a straight edge, so four arcs make the outline.
  list.beginPath();
  list.moveTo(x + r, y);
  list.arc(x + w - r, y + r, r, -half, 0);
  list.arc(x + w - r, y + h - r, r, 0, half);
  list.arc(x + r, y + h - r, r, half, 2 * half);
  list.arc(x + r, y + r, r, 2 * half, 3 * half);
  list.closePath();
}

} // namespace belvane
