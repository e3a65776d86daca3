#include "game/shell/letterbox.hpp"

#include "game/model/constants.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

// A backing length for `pixels` device pixels shrunk by `factor`, never below `least` (the
// arena's side at the capped scale): without the floor, 1920 × (2 / 2.6667) × 1.3333 could come
// out a hair under 1920 and lose the arena's last column.
double shrunk(double pixels, double factor, double least) {
  return std::max(least, std::floor(pixels * factor + 1e-6));
}

} // namespace

ViewTransform letterbox(double cssWidth, double cssHeight, double deviceRatio, double maxScale) {
  const double ratio = std::min(MaxDeviceRatio, deviceRatio > 0 ? deviceRatio : 1.0);
  ViewTransform view;
  view.dw = cssWidth;
  view.dh = cssHeight;
  view.cw = std::max(1.0, std::floor(cssWidth * ratio));
  view.ch = std::max(1.0, std::floor(cssHeight * ratio));
  view.scale = std::min(view.cw / ArenaW, view.ch / ArenaH);
  if (maxScale > 0 && view.scale > maxScale) {
    // The canvas keeps the window's shape at a lower resolution, the arena at a whole multiple of
    // its size (a budget under one arena is taken as it is) and on whole pixels, so that its
    // pixels, grid lines and edges stay crisp when the page stretches the canvas.
    const double scale = maxScale >= 1 ? std::floor(maxScale) : maxScale;
    const double factor = scale / view.scale;
    view.cw = shrunk(view.cw, factor, std::ceil(ArenaW * scale));
    view.ch = shrunk(view.ch, factor, std::ceil(ArenaH * scale));
    view.scale = scale;
    view.ox = std::floor((view.cw - ArenaW * view.scale) / 2);
    view.oy = std::floor((view.ch - ArenaH * view.scale) / 2);
    return view;
  }
  view.ox = (view.cw - ArenaW * view.scale) / 2;
  view.oy = (view.ch - ArenaH * view.scale) / 2;
  return view;
}

} // namespace belvane
