#pragma once
// The HUD record as the JSON text the page's screens read (field names as in HudState).
#include "game/sim/hud_state.hpp"

#include <string>

namespace belvane {

std::string hudToJson(const HudState& hud);

} // namespace belvane
