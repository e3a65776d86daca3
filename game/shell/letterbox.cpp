#include "game/shell/letterbox.hpp"

#include "game/model/constants.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

ViewTransform letterbox(double cssWidth, double cssHeight, double deviceRatio) {
  const double ratio = std::min(MaxDeviceRatio, deviceRatio > 0 ? deviceRatio : 1.0);
  ViewTransform view;
  view.dw = cssWidth;
  view.dh = cssHeight;
  view.cw = std::max(1.0, std::floor(cssWidth * ratio));
  view.ch = std::max(1.0, std::floor(cssHeight * ratio));
  view.scale = std::min(view.cw / ArenaW, view.ch / ArenaH);
  view.ox = (view.cw - ArenaW * view.scale) / 2;
  view.oy = (view.ch - ArenaH * view.scale) / 2;
  return view;
}

} // namespace belvane
