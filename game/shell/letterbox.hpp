#pragma once
// Fits the 960 × 540 arena into the canvas, centred, with bars of the page colour on the two free
// sides. The backing store follows the CSS size times the device ratio (capped at 2) while the
// arena takes at most `MaxArenaScale` canvas pixels per unit. On a larger screen the canvas keeps
// the window's shape at fewer pixels: the arena at the largest whole multiple of its own size
// within that budget, on whole pixels, and the page stretches the canvas over the window with
// crisp, unsmoothed sampling. Without a GPU every canvas pixel is filled and composited on the
// page's thread, so a frame then costs the same at every size, while the screens' text above the
// canvas stays sharp.
#include "game/input/view_transform.hpp"

namespace belvane {

inline constexpr double MaxDeviceRatio = 2;

// Canvas pixels per arena unit within the budget (1440 × 810 for the arena): a 1280 × 720 window
// keeps its own pixels, a larger one draws the arena at 960 × 540 (see the figures in the README).
inline constexpr double MaxArenaScale = 1.5;

// The view for a canvas of the given CSS size at a device pixel ratio (0 or less: unknown), with
// the arena's scale budget `maxScale` (0 or less: none).
ViewTransform letterbox(double cssWidth, double cssHeight, double deviceRatio,
                        double maxScale = MaxArenaScale);

} // namespace belvane
