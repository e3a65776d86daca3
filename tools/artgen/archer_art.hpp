// The archer's four sheets (idle, run, jump, shoot): one hooded figure with a bow, facing right,
// posed frame by frame. Its cloth is a mid-saturated steel blue that the per-player CSS filters
// re-colour; skin, wood and leather are kept greyish so the filters barely move them.
#pragma once

#include "tools/artgen/sprite_sheet.hpp"

#include <array>

namespace belvane::artgen {

std::array<SpriteArt, 4> drawArcherSheets();

} // namespace belvane::artgen
