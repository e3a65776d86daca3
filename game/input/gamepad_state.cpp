/*
 * Unpacks the page's flat numbers into a list of connected pads without gaps, so a pad's index in
 * `out` can be lower than its index in the snapshot.
 */
#include "game/input/gamepad_state.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {
double finite(double v) {
  return std::isfinite(v) ? v : 0;
}
} // namespace

void readGamepads(std::span<const double> flat, int count, std::vector<GamepadState>& out) {
  out.clear();
  const std::size_t whole = flat.size() / PadStride;
  const std::size_t n = count > 0 ? std::min(std::size_t(count), whole) : 0;
  for (std::size_t p = 0; p < n; ++p) {
    const std::span<const double> pad = flat.subspan(p * PadStride, PadStride);
    // The negated comparison makes NaN count as not connected; `<= 0.5` would let it through.
    if (!(pad[PadConnectedAt] > 0.5)) continue;
    GamepadState& g = out.emplace_back();
    for (std::size_t b = 0; b < PadButtons; ++b) {
      g.pressed[b] = pad[PadPressedAt + b] > 0.5;
      g.value[b] = finite(pad[PadValueAt + b]);
    }
    for (std::size_t a = 0; a < PadAxes; ++a) g.axes[a] = finite(pad[PadAxisAt + a]);
  }
}

} // namespace belvane
