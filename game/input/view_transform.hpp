#pragma once
// The letterbox mapping between the canvas and the arena, as the shell computes it on every
// resize: arena units to canvas pixels by `scale` and the offset (`ox`, `oy`), and the canvas's
// backing size against its displayed CSS size. Pointer positions arrive in CSS pixels.
#include "game/model/aim.hpp"

namespace belvane {

struct ViewTransform {
  double scale = 1; // canvas pixels per arena unit
  double ox = 0;    // canvas pixels left of the arena's corner
  double oy = 0;    // canvas pixels above the arena's corner
  double cw = 0;    // canvas backing width, canvas pixels
  double ch = 0;    // canvas backing height, canvas pixels
  double dw = 0;    // canvas displayed width, CSS pixels
  double dh = 0;    // canvas displayed height, CSS pixels

  // Arena point of a pointer position in CSS pixels from the canvas's top-left corner. A size of
  // 0 counts as 1, so a canvas not yet laid out maps one to one.
  Vec2 toArena(double x, double y) const {
    const double rx = (cw > 0 ? cw : 1) / (dw > 0 ? dw : 1);
    const double ry = (ch > 0 ? ch : 1) / (dh > 0 ? dh : 1);
    const double s = scale > 0 ? scale : 1;
    return {(x * rx - ox) / s, (y * ry - oy) / s};
  }
};

} // namespace belvane
