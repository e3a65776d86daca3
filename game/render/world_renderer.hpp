#pragma once
// The match picture: everything of a running, paused or finished match, drawn anew each frame
// from the simulation alone into the display list, in fifteen layers from the background up to
// the Darkness. The frame composer calls it under the view transform, with the shake offsets the
// shell drew for this frame.
#include "game/render/display_list.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void drawWorld(DisplayList& list, const Simulation& s, double shakeX, double shakeY);

// Whether a dead archer waiting to respawn shows this frame: 0.1 s shown, 0.1 s hidden.
bool respawnBlinkShown(double spawnT);

} // namespace belvane
