#pragma once
// Fits the 960 × 540 arena into the canvas, centred, with bars of the page colour on the two free
// sides. The backing store follows the CSS size times the device ratio (capped at 2) until the
// arena would take more than `MaxArenaScale` canvas pixels per unit; past that the whole canvas
// keeps the window's shape at a lower resolution, the arena at exactly that whole-number scale,
// and the page stretches it over the window with crisp, unsmoothed sampling. Without a GPU every
// canvas pixel is filled and composited on the page's thread, so this bounds a frame's cost on
// large screens while the screens' text above the canvas stays sharp.
#include "game/input/view_transform.hpp"

namespace belvane {

inline constexpr double MaxDeviceRatio = 2;

// Canvas pixels per arena unit at most: the arena's backing is at most 1920 × 1080 pixels.
inline constexpr double MaxArenaScale = 2;

// The view for a canvas of the given CSS size at a device pixel ratio (0 or less: unknown), with
// the arena scale capped at `maxScale` (0 or less: no cap).
ViewTransform letterbox(double cssWidth, double cssHeight, double deviceRatio,
                        double maxScale = MaxArenaScale);

} // namespace belvane
