// The five arrow sheets (pointing right, in their kinds' colours; the frames make them shimmer or
// spin in flight) and the two effect sheets, impact and explode, which the game loads but does not
// draw.
#pragma once

#include "tools/artgen/sprite_sheet.hpp"

#include <array>

namespace belvane::artgen {

std::array<SpriteArt, 5> drawArrowSheets();
std::array<SpriteArt, 2> drawEffectSheets();

} // namespace belvane::artgen
