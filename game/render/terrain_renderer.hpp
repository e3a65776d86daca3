#pragma once
// The ground of the match picture, its first three layers: the arena's background under a veil,
// the pulsing wrap pits, and the platforms in their materials with trap marks. Called by
// drawWorld; reads the simulation only.
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void drawBackground(DisplayList& list, const Simulation& s);
void drawPits(DisplayList& list, const Simulation& s);
void drawPlatforms(DisplayList& list, const Simulation& s);

} // namespace belvane
