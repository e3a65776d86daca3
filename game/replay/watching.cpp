/*
 * Turns page time into steps of a recording. advance() adds the frame time, scaled by the pace, to
 * owed_ and pays it off a sixtieth of a second at a time through the player; pausing, resuming and
 * seeking clear the debt. Positions are steps in the player and become seconds only towards the
 * page.
 */
#include "game/replay/watching.hpp"

#include "game/model/json.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {
constexpr double StepSecondsOfMatch = 1.0 / 60;
// At four times the pace this covers a quarter of a second of page time.
constexpr int MaxStepsPerFrame = 60; // a long frame at four times does not stall the page
} // namespace

Watching::Watching(MatchRecording recording, Simulation& sim, SeededRandom& random)
    : player_(std::move(recording), sim, random) {}

void Watching::advance(double dt) {
  if (paused_) return;
  owed_ += dt * speed_;
  int steps = 0;
  while (owed_ >= StepSecondsOfMatch && steps < MaxStepsPerFrame) {
    owed_ -= StepSecondsOfMatch;
    ++steps;
    if (!player_.step()) break;
  }
  // Time beyond one step is dropped, so a capped frame is not made up for later.
  owed_ = std::min(owed_, StepSecondsOfMatch);
  if (player_.ended()) {
    paused_ = true;
    owed_ = 0;
  }
}

void Watching::setPaused(bool paused) {
  // Play at the end starts again from the beginning.
  if (!paused && player_.ended()) player_.seek(0);
  paused_ = paused;
  owed_ = 0;
}

void Watching::setSpeed(double speed) {
  speed_ = *std::min_element(WatchSpeeds.begin(), WatchSpeeds.end(), [&](double a, double b) {
    return std::abs(a - speed) < std::abs(b - speed);
  });
}

void Watching::changeSpeed(int by) {
  // speed_ starts at 1 and is set only from WatchSpeeds, so the exact comparison finds it.
  const auto at = std::find(WatchSpeeds.begin(), WatchSpeeds.end(), speed_) - WatchSpeeds.begin();
  const long next = std::clamp<long>(at + by, 0, static_cast<long>(WatchSpeeds.size()) - 1);
  speed_ = WatchSpeeds[static_cast<std::size_t>(next)];
}

void Watching::seekSeconds(double seconds) {
  // Rounding NaN or an infinity to a long has no defined result.
  if (!std::isfinite(seconds)) return;
  player_.seek(std::lround(std::max(0.0, seconds) / StepSecondsOfMatch));
  owed_ = 0;
}

double Watching::seconds() const {
  return static_cast<double>(player_.at()) * StepSecondsOfMatch;
}

double Watching::lengthSeconds() const {
  return static_cast<double>(player_.length()) * StepSecondsOfMatch;
}

std::string Watching::json() const {
  const MatchRecording& r = player_.recording();
  Json j = Json::object();
  j["at"] = seconds();
  j["length"] = lengthSeconds();
  j["paused"] = paused_;
  j["speed"] = speed_;
  j["finalKill"] = r.finalKill >= 0 ? Json(static_cast<double>(r.finalKill) * StepSecondsOfMatch)
                                    : Json(nullptr);
  j["result"] = r.result;
  j["mode"] = std::string(modeId(r.mode));
  j["map"] = r.mapId;
  return dumpJson(j);
}

} // namespace belvane
