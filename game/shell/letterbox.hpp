#pragma once
// Fits the 960 × 540 arena into the canvas: the backing store follows the CSS size times the
// device ratio (capped at 2), and the arena is scaled to fit and centred, leaving bars of the
// page colour on the two free sides.
#include "game/input/view_transform.hpp"

namespace belvane {

inline constexpr double MaxDeviceRatio = 2;

// The view for a canvas of the given CSS size at a device pixel ratio (0 or less: unknown).
ViewTransform letterbox(double cssWidth, double cssHeight, double deviceRatio);

} // namespace belvane
