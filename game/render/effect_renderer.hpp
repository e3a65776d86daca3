#pragma once
// The small things of the match picture drawn by drawWorld between its bodies and its covers:
// pickups (layer 4), frost trails (8), the crown (9), arrows at their wrap copies (10) and the
// particles (11).
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void drawPickups(DisplayList& list, const Simulation& s);
void drawTrails(DisplayList& list, const Simulation& s);
void drawCrown(DisplayList& list, const Simulation& s);
void drawArrows(DisplayList& list, const Simulation& s);
void drawParticles(DisplayList& list, const Simulation& s);

} // namespace belvane
