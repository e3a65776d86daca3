#pragma once
// Rounded rectangles for platforms, their top strips and trap marks: one closed path that the
// caller then fills or strokes.
#include "game/render/display_list.hpp"

namespace belvane {

// Begins a new path and adds a closed rounded rectangle to it; the radius is limited to half the
// width and half the height (and to 0 from below).
void roundRectPath(DisplayList& list, float x, float y, float w, float h, float radius);

} // namespace belvane
