#pragma once
// The covers laid over the whole match picture last (layers 12-14 of drawWorld): the vignette,
// the pulsing outline of the shrinking arena in sudden death, and the Darkness mutator's black
// with one clear hole per light and the torch flames.
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void drawVignette(DisplayList& list);
void drawSuddenDeath(DisplayList& list, const Simulation& s);
void drawDarkness(DisplayList& list, const Simulation& s);

// Light radii of the Darkness, units.
inline constexpr double LocalLightRadius = 148;
inline constexpr double OtherLightRadius = 108;
inline constexpr double TorchLightRadius = 68;

} // namespace belvane
