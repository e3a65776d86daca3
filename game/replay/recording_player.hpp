#pragma once
// Plays a recording back: the simulation is set up as the match began and stepped on the
// recorded inputs; the rival AI and every chance follow again from the same world and seed.
// Every KeyframeSteps steps it keeps a copy of the world, its generator and its place in the
// stream, so seeking to any step costs a copy and at most KeyframeSteps steps.
//
// The player drives a simulation and a generator it is given, which the simulation's random
// source must draw from: the page's shell plays a recording in its own world, where it is drawn
// as the match was; `PlaybackWorld` below brings its own for the runner and the tests.
#include "game/replay/match_recording.hpp"
#include "game/replay/tick_inputs.hpp"
#include "game/sim/input_source.hpp"
#include "game/sim/seeded_random.hpp"
#include "game/sim/simulation.hpp"

#include <memory>
#include <vector>

namespace belvane {

inline constexpr long KeyframeSteps = 120; // 2 s of steps

class RecordingPlayer final : public InputSource {
public:
  RecordingPlayer(MatchRecording recording, Simulation& sim, SeededRandom& random);

  const MatchRecording& recording() const { return recording_; }
  // Steps played so far, 0 .. length().
  long at() const { return at_; }
  long length() const { return recording_.steps; }
  bool ended() const { return at_ >= recording_.steps; }
  // One recorded step; false (nothing done) at the end.
  bool step();
  // Puts the world at `step` steps into the match (clamped to 0 .. length()).
  void seek(long step);
  // Keyframes made so far and the bytes they hold.
  std::size_t keyframes() const { return keyframes_.size(); }

  InputFrame sample(int slot, bool twoKeyboard) override;

private:
  struct Keyframe {
    long at = 0;
    Simulation sim;
    SeededRandom random;
    StepReader reader;
  };
  void restart();

  MatchRecording recording_;
  Simulation& sim_;
  SeededRandom& random_;
  StepReader reader_;
  StepInputs inputs_;
  long at_ = 0;
  std::vector<Keyframe> keyframes_; // keyframes_[i] is at i * KeyframeSteps
};

// A world of its own to play a recording in (the runner, the tests).
class PlaybackWorld {
public:
  explicit PlaybackWorld(MatchRecording recording);
  RecordingPlayer& player() { return player_; }
  Simulation& sim() { return sim_; }
  // Plays to the end.
  void playToEnd();

private:
  SeededRandom random_;
  Simulation sim_;
  RecordingPlayer player_;
};

} // namespace belvane
