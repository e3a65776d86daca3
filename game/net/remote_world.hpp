#pragma once
// How a guest shows the host's world. Received snapshots wait in a short buffer; once per drawn
// frame `sampleSnaps` takes the playout tick (playout_clock.hpp: the host's clock less a delay
// that fits the link's jitter), blends the two snapshots around it by time across the wrapping
// edges, or carries the newest on by its velocities for a moment when the link has a gap, and
// `applyRemote` merges the result into the guest's own Simulation. There the guest's own archer
// runs on local input: it takes its vital state from every snapshot but its position only when the
// two have drifted far apart, and its own shots fly as predictions until the host's real arrows
// arrive.
#include "game/net/sync_codec.hpp"

#include <deque>
#include <optional>

namespace belvane {

class Simulation;
struct Actor;

inline constexpr double PoseSnapX = 220;        // units: farther apart is a wrap or respawn
inline constexpr double PoseSnapY = 180;        // units
inline constexpr double LocalCorrection = 220;  // units of drift before the own archer is moved
inline constexpr double MaxExtrapolation = 0.1; // s a gap is bridged by velocity, at most
// An archer shown carried on by its velocity over a gap rejoins its real path over a time that
// grows with the distance, so that it never moves much faster than it runs.
inline constexpr double RemoteBlendSeconds = 0.15;   // s at least
inline constexpr double RemoteBlendMaxSeconds = 0.4; // s at most
inline constexpr double RemoteCatchUpSpeed = 300;    // units/s of catching up
inline constexpr double PredictedMatch = 72;      // units between a prediction and its real arrow
inline constexpr double PredictedKeepLife = 0.04; // s: shorter-lived predictions are dropped
inline constexpr int OwnArrowLookAhead = 45; // steps an own arrow may run ahead of the host's copy
inline constexpr double OwnArrowEase = 0.2;  // share of its distance to the host's path per frame

// The shortest signed difference from `from` to `to` on a circle of `span`.
double wrapDelta(double from, double to, double span);

// The pose a fraction `s` of the way from `a` to `b`, through the wrapping edges; a jump larger
// than the snap thresholds is not blended (a switch at s = 0.5).
Pose lerpPose(const Pose& a, const Pose& b, double s);

// The world to show at host tick `playoutTick` (fractional) from the buffered snapshots (oldest
// first), or nothing when the buffer is empty. Past the newest snapshot the world is carried on
// by its velocities for at most MaxExtrapolation (the result's `ahead`); before the oldest it
// is the oldest. A snapshot with a result is shown at once: nothing follows it.
std::optional<SnapFrame> sampleSnaps(const std::deque<SnapFrame>& snaps, double playoutTick);

// Eases the drawing of the archers other than the own one toward where they are, and starts
// such an easing where the shown world jumped (`from` holds where each was drawn before).
void blendRemoteArchers(Simulation& sim, const std::vector<std::pair<double, double>>& from,
                        bool rejoin, double dt);

// Copies a pose onto an archer.
void writePose(Simulation& sim, Actor& archer, const Pose& pose);

// What merging one snapshot did, for the figures and the tests.
struct RemoteApplied {
  bool localSnapped = false; // the own archer, alive, was moved to the host's position at once
  double correction = 0;     // units the own archer was put right by, eased into the drawing
  int newlyDead = 0;         // archers that died with this snapshot
};

// Merges an interpolated snapshot into the guest's Simulation. The own archer's position is
// left to the prediction (own_prediction.hpp) when the snapshot names the inputs the host has
// stepped; from an older host it is taken only when far off.
RemoteApplied applyRemote(Simulation& sim, const SnapFrame& snap);

} // namespace belvane
