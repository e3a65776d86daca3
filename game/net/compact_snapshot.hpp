#pragma once
// The snapshot as it travels: one data-channel packet even with four archers and 30 arrows.
// The world is written in the wire's integer steps (tenths of a unit, whole units per second,
// twentieths of a second) as variable-length numbers, each the difference from a baseline: a
// snapshot every guest has said it holds ("bk"), moved on by its velocities to this tick, so an
// arrow in flight costs a few bytes; only fields that changed are written (a bit mask per
// archer and arrow). Without a common baseline (the first snapshots, a guest that stopped
// answering) the same layout is written against zeros. The bytes travel as base64 in the
// message's "d"; the tick, score, result and pause stay plain members. The host's session
// chooses the baseline from what each guest acknowledges with its inputs ("sa"); a guest that
// no longer holds the baseline a snapshot names drops it, as if it were lost.
#include "game/model/json.hpp"
#include "game/net/sync_codec.hpp"

#include <functional>
#include <optional>
#include <string>

namespace belvane {

// Appends the message of `state` (its tick, players, arrows, acks, extras, score and result)
// against `baseline`, or whole when there is none; "z" is 1 when `paused`.
void packCompact(std::string& out, const SnapFrame& state, const SnapFrame* baseline, bool paused);

// Whether a message is a compact snapshot (else the older plain form, read by readSnapshot).
bool isCompact(const Json& message);

// The snapshot a compact message describes, arrived at `atMs`; `baselineOf` finds the receiver's
// copy of a baseline tick. Nothing when the baseline is missing or the bytes are malformed.
std::optional<SnapFrame> readCompact(const Json& message, double atMs,
                                     const std::function<const SnapFrame*(long long)>& baselineOf);

// The baseline tick a compact message names, or -1 for a whole one.
long long compactBaseline(const Json& message);

} // namespace belvane
