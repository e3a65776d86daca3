#pragma once
// The world after a step as the snapshot a guest would unpack from the host's message, written
// straight into a reused SnapFrame: the same members, rounded to the same steps as on the wire,
// but with no text in between, so the final-kill replay can hand a recorded state to the
// remote-world path without parsing it. A frame given `reserveCapture` once takes a typical
// duel (four archers, 32 arrows, eight traps) without allocating.
#include "game/net/sync_codec.hpp"

namespace belvane {

class Simulation;

// Makes room in `out` for a typical world, so `captureWorld` into it allocates nothing.
void reserveCapture(SnapFrame& out);

// Overwrites `out` with the world of `sim` at snapshot tick `tick`. Traps and the crown travel in
// `extras`, which stays present (empty when neither is in play) so its storage is kept.
void captureWorld(SnapFrame& out, const Simulation& sim, long long tick);

} // namespace belvane
