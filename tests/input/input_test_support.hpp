#pragma once
// Helpers of the input tests: readable frames in failure messages and a builder for the flat
// gamepad snapshot the page hands to the hub.
#include "game/input/input_hub.hpp"
#include "game/model/input_frame.hpp"

#include <array>
#include <ostream>
#include <vector>

namespace belvane {

void PrintTo(const InputFrame& f, std::ostream* os);

// One entry of the browser's gamepad list.
struct TestPad {
  bool connected = true;
  std::vector<int> held{};      // pressed buttons, value 1
  std::array<double, 4> axes{}; // sticks
  double trigger = 0;           // analogue value of button 7 (not pressed)
};

std::vector<double> flatPads(const std::vector<TestPad>& pads);
void givePads(InputHub& hub, const std::vector<TestPad>& pads);

} // namespace belvane
