/*
 * Replays a recording by feeding its stored steps to a simulation and generator that the caller
 * owns. step() decodes one step into inputs_, carries out its commands and runs update, which asks
 * sample() for the human frames. Generator, simulation, reader and at_ must move together, so
 * restart() and seek() set all four.
 */
#include "game/replay/recording_player.hpp"

#include "game/replay/match_recorder.hpp"

#include <algorithm>

namespace belvane {

namespace {
constexpr double StepDt = 1.0 / 60; // the fixed step every match is played at
}

RecordingPlayer::RecordingPlayer(MatchRecording recording, Simulation& sim, SeededRandom& random)
    : recording_(std::move(recording)), sim_(sim), random_(random) {
  restart();
}

void RecordingPlayer::restart() {
  random_.reseed(recording_.seed);
  startRecordedMatch(sim_, recording_);
  reader_ = StepReader(recording_.inputs);
  at_ = 0;
  // With one taken at step 0, seek() finds a keyframe for every target.
  if (keyframes_.empty()) keyframes_.push_back({0, sim_, random_, reader_});
}

bool RecordingPlayer::step() {
  if (ended()) return false;
  if (!reader_.next(inputs_)) return false; // checked when parsed: never fails here
  for (const CommandRecord& c : inputs_.commands) applyWorldCommand(sim_, c);
  if (recording_.netMode == NetMode::Host) {
    for (std::size_t s = 0; s < inputs_.slots.size(); ++s) {
      if (static_cast<int>(s) == recording_.localSlot) continue;
      const SlotInput& in = inputs_.slots[s];
      sim_.netInputs[s] = in.frame;
      sim_.netWaits[s] = in.waits;
      if (in.catchUp)
        sim_.netCatchUp[s] = NumberedInput{0, *in.catchUp};
      else
        sim_.netCatchUp[s].reset();
    }
  }
  sim_.update(StepDt, this, recording_.pads);
  sim_.audio.clear();
  sim_.feel.clear();
  ++at_;
  // At step 240 this needs exactly two keyframes, those of 0 and 120. After a seek back there are
  // more, so none is made twice.
  if (at_ % KeyframeSteps == 0 && static_cast<long>(keyframes_.size()) == at_ / KeyframeSteps)
    keyframes_.push_back({at_, sim_, random_, reader_});
  return true;
}

void RecordingPlayer::seek(long step) {
  step = std::clamp(step, 0L, length());
  // The newest keyframe at or before the step: made already, or made on the way.
  const long wanted = step / KeyframeSteps;
  const long have = static_cast<long>(keyframes_.size()) - 1;
  const Keyframe& k = keyframes_[static_cast<std::size_t>(std::min(wanted, have))];
  // Going on from here saves the copy: at 130, a seek to 200 plays 70 steps, while one to 125
  // restores 120 and plays 5.
  if (!(at_ >= k.at && at_ <= step)) {
    sim_ = k.sim;
    random_ = k.random;
    reader_ = k.reader;
    at_ = k.at;
  }
  while (at_ < step && this->step()) {
  }
}

InputFrame RecordingPlayer::sample(int slot, bool) {
  const int at = recording_.netMode == NetMode::Host ? recording_.localSlot : slot;
  if (at < 0 || at >= RecordedSlots) return {};
  return inputs_.slots[static_cast<std::size_t>(at)].frame;
}

// random_ is declared before sim_ and both before player_, whose constructor already reseeds the
// one and starts the other.
PlaybackWorld::PlaybackWorld(MatchRecording recording)
    : sim_([this] { return random_(); }), player_(std::move(recording), sim_, random_) {}

void PlaybackWorld::playToEnd() {
  while (player_.step()) {
  }
}

} // namespace belvane
