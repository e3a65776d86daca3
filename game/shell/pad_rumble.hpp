#pragma once
// Which pad rumbles, and how, for what an archer felt. A pad serves the slot of its place among
// the connected pads (as the input hub reads them); online this page's pads serve its own
// archer only, and an AI archer has none. A hit is short and light, a death long and heavy, a
// kill in between and mostly on the light motor.
#include "game/sim/feel_events.hpp"

#include <span>
#include <string>

namespace belvane {

class Simulation;

struct Rumble {
  int pad = 0;       // place among the connected pads
  double strong = 0; // low-frequency motor, 0-1
  double weak = 0;   // high-frequency motor, 0-1
  int durationMs = 0;
  bool operator==(const Rumble&) const = default;
};

// The pad that serves `slot` in this page, or -1 when none does.
int padOfSlot(const Simulation& sim, int slot);

// The effect of one feeling on a pad.
Rumble rumbleOf(Feel feel, int pad);

// Appends "pad:strong:weak:ms" per event that reaches a pad, separated by spaces.
void appendRumbles(std::string& out, const Simulation& sim, std::span<const FeelEvent> events);

} // namespace belvane
