#pragma once
// The enemies of the match picture (layer 5 of drawWorld): each live enemy at its wrap copies,
// flashing white when hit, tinted when it is a rival or the King, see-through while frozen, with
// the King's stomp count over him and a health bar once it has taken damage.
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void drawEnemies(DisplayList& list, const Simulation& s);

} // namespace belvane
