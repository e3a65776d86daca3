#pragma once
// The rules of an online match that sit between the session and the world: who has left a
// running match and what that does to it, the watching page's place in it, what the screens
// are told of the room. The shell calls these from its session callbacks, its step and its HUD;
// it holds none of these rules itself.
#include "game/net/net_session.hpp"
#include "game/sim/hud_state.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

// The others are gone (the host, or a duel's only guest): a match in play ends as "left"; in the
// lobby the session shows the failure.
void netLost(NetSession& net, Simulation& sim);

// Host: the player of `slot` left the running match. A duel ends as "left"; with three or four
// the match goes on without its archer, and is won by the last archer left.
void netPlayerLeft(NetSession& net, Simulation& sim, int slot);

// Host: the player of `slot` took its seat back; its archer re-enters.
void netPlayerBack(Simulation& sim, int slot);

// Guest, before each step and after each snapshot shown: the archers of those who left are out
// of play as the host says, and the page steers the archer of its seat, or none while it
// watches.
void followMembers(const NetSession& net, Simulation& sim);

// The HUD's fields of the session and the room.
void fillNetHud(HudState& h, const NetSession& net, Screen screen);

} // namespace belvane
