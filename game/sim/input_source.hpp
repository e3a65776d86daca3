#pragma once
// Where the simulation gets a human archer's input for one tick. The page's InputHub implements
// it over the devices; tests and the headless runner hand frames in directly. The simulation
// asks once per step for each human archer it steps (never for one waiting to respawn).
#include "game/model/input_frame.hpp"

namespace belvane {

class InputSource {
public:
  virtual ~InputSource() = default;
  // The frame of a player slot; `twoKeyboard` splits one keyboard between slots 0 and 1.
  virtual InputFrame sample(int slot, bool twoKeyboard) = 0;
};

} // namespace belvane
