#pragma once
// The online parts of the shell's fixed step, in their order: before the Simulation steps, the
// host hands it the latest remote inputs; after the step, a guest sends its input and the host
// its snapshot, and a step that paused the match tells the others; once per drawn frame a
// guest merges the sampled snapshot into its world. The shell calls these and nothing else
// online inside its loop.
#include "game/net/net_session.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

// Host: the remote frames drive the guests' archers in the coming step (a guest whose inputs
// stopped coming stands still). Guest: the archer it
// steers follows its seat, which can move in play (when a peer leaves, or when "go" brings the
// seats after a snapshot started the match on the ones an earlier "hello" gave).
void netBeforeStep(NetSession& net, Simulation& sim);

// After the Simulation's step; `before` is the screen before it.
void netAfterStep(NetSession& net, Simulation& sim, Screen before);

// Host: the match has left "playing" (in a step, or because a guest was lost between steps);
// the snapshot that says so goes by every path.
void netMatchEnded(NetSession& net, Simulation& sim);

// Guest, once per drawn frame while playing: show the host's world as of now.
std::optional<RemoteApplied> netApplyFrame(NetSession& net, Simulation& sim, double nowMs);

} // namespace belvane
