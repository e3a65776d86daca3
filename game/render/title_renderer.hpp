#pragma once
// The menu backdrop behind the menu, how-to, lobby and options screens: the title picture under
// a veil with a slowly drifting soft light, animated by the page clock.
#include "game/render/display_list.hpp"

namespace belvane {

void drawTitle(DisplayList& list, double seconds);

} // namespace belvane
