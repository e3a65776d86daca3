#pragma once
// A slot's shape (circle, triangle, square, diamond) as a small filled mark with a dark rim, so
// that it reads on any background and in any palette. The archer renderer puts one on each aim
// ring while the page shows shape marks.
#include "game/model/palettes.hpp"
#include "game/render/display_list.hpp"

namespace belvane {

// The mark centred at (cx, cy), `size` units across, filled in `color`.
void drawShapeMark(DisplayList& list, SlotShape shape, float cx, float cy, float size, Color color);

} // namespace belvane
