#pragma once
// One gamepad as the hub reads it, and the flat snapshot layout in which the page hands over all
// pads once per animation frame (one array of numbers, so the whole list crosses into the core
// in a single call). Buttons and axes are numbered as in the browser's "standard" mapping.
#include <array>
#include <span>
#include <vector>

namespace belvane {

inline constexpr int PadButtons = 17; // standard mapping: buttons 0-16
inline constexpr int PadAxes = 4;     // standard mapping: left stick 0, 1; right stick 2, 3

// Layout of one pad in the flat snapshot; pads follow each other in the browser's order,
// including the empty and disconnected entries of its list (connected = 0).
inline constexpr int PadConnectedAt = 0;                     // 1 connected, 0 empty entry
inline constexpr int PadPressedAt = 1;                       // PadButtons flags, 1 pressed
inline constexpr int PadValueAt = PadPressedAt + PadButtons; // PadButtons analogue values 0..1
inline constexpr int PadAxisAt = PadValueAt + PadButtons;    // PadAxes values -1..1
inline constexpr int PadStride = PadAxisAt + PadAxes;        // numbers per pad (39)

struct GamepadState {
  std::array<bool, PadButtons> pressed{}; // button held
  std::array<double, PadButtons> value{}; // analogue button value (triggers), 0..1
  std::array<double, PadAxes> axes{};     // stick axes, -1..1, y down

  // Missing buttons read as not pressed, missing axes as 0.
  bool button(int i) const { return i >= 0 && i < PadButtons && pressed[std::size_t(i)]; }
  double buttonValue(int i) const { return i >= 0 && i < PadButtons ? value[std::size_t(i)] : 0; }
  double axis(int i) const { return i >= 0 && i < PadAxes ? axes[std::size_t(i)] : 0; }
};

// Reads `count` pads from the flat snapshot into `out`, keeping only connected ones in order
// (the compacted list). Entries beyond the end of `flat` are ignored; non-finite numbers read
// as 0. `out` keeps its capacity, so a steady pad count allocates nothing per frame.
void readGamepads(std::span<const double> flat, int count, std::vector<GamepadState>& out);

} // namespace belvane
