/*
 * Turns TestPad lists into the flat array of numbers that InputHub reads, and prints an InputFrame
 * as one line for failed comparisons. givePads builds the array with flatPads and passes it to the
 * hub with the list's length, so disconnected entries are included in that count.
 */
#include "input_test_support.hpp"

#include <algorithm>
#include <utility>

namespace belvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputFrame.
void PrintTo(const InputFrame& f, std::ostream* os) {
  *os << "{move " << f.moveX << "," << f.moveY << " aim " << f.aimX << "," << f.aimY;
  const std::pair<const char*, bool> flags[] = {
      {"jump", f.jump},
      {"jumpPressed", f.jumpPressed},
      {"jumpReleased", f.jumpReleased},
      {"shoot", f.shoot},
      {"shootPressed", f.shootPressed},
      {"dodgePressed", f.dodgePressed},
      {"cycleLeft", f.cycleLeft},
      {"cycleRight", f.cycleRight},
      {"pausePressed", f.pausePressed},
      {"drop", f.drop},
      {"confirmPressed", f.confirmPressed},
      {"backPressed", f.backPressed},
  };
  for (const auto& [name, on] : flags)
    if (on) *os << " " << name;
  *os << " menuY " << f.menuY << "}";
}

std::vector<double> flatPads(const std::vector<TestPad>& pads) {
  std::vector<double> flat(pads.size() * PadStride, 0.0);
  for (std::size_t p = 0; p < pads.size(); ++p) {
    double* pad = flat.data() + p * PadStride;
    pad[PadConnectedAt] = pads[p].connected ? 1 : 0;
    for (int b : pads[p].held) {
      pad[PadPressedAt + b] = 1;
      pad[PadValueAt + b] = 1;
    }
    // The larger value wins, so a zero trigger does not erase the 1 of a held button 7. The
    // pressed flag is left alone.
    pad[PadValueAt + 7] = std::max(pad[PadValueAt + 7], pads[p].trigger);
    for (int a = 0; a < PadAxes; ++a) pad[PadAxisAt + a] = pads[p].axes[std::size_t(a)];
  }
  return flat;
}

void givePads(InputHub& hub, const std::vector<TestPad>& pads) {
  const std::vector<double> flat = flatPads(pads);
  hub.setGamepads(flat, int(pads.size()));
}

} // namespace belvane
