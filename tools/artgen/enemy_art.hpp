// The five enemy sheets: slime, bat, skeleton (also worn, tinted, by rival archers and the king),
// imp and golem. Each is drawn on a cell grid sized so its cells match the archer's (about 1.6
// arena units), with the body where the game's box puts it: centred, feet near the bottom.
#pragma once

#include "tools/artgen/sprite_sheet.hpp"

#include <array>

namespace belvane::artgen {

std::array<SpriteArt, 5> drawEnemySheets();

} // namespace belvane::artgen
