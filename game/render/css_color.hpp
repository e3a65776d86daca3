#pragma once
// Colour texts of the game's tables ("#c96b56", "rgba(8,9,12,0.28)", a slot's "70,160,255")
// turned into display-list colours. Parsing is cheap and allocation-free, so the renderer reads
// the simulation's colour strings each frame instead of caching them.
#include "game/render/display_list.hpp"

#include <string_view>

namespace belvane {

// "#rgb", "#rrggbb", "rgb(r,g,b)", "rgba(r,g,b,a)" or a bare "r,g,b" list; anything else is
// opaque black.
Color parseCssColor(std::string_view text);

} // namespace belvane
