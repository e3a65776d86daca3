#pragma once
// Records the match in play. The shell (or the headless runner) tells it when a match begins,
// lets each step sample its human inputs through it, and tells it of the commands that act on
// the world between steps; it keeps the setup and the step stream, and when the match reaches
// its result it holds a finished recording. Recording allocates only as the stream grows.
//
// The recorder sits between the devices and the simulation as its InputSource, and hands the
// simulation every input as the recording will read it back (canonical axes), so what a
// playback steps is exactly what the match stepped.
#include "game/model/save_data.hpp"
#include "game/replay/match_recording.hpp"
#include "game/replay/tick_inputs.hpp"
#include "game/sim/input_source.hpp"

#include <array>
#include <optional>
#include <string>

namespace belvane {

class Simulation;

// Sets a simulation up for a recording's match and starts it: the page's shell does this for
// every match it records (so the match and its playback begin alike) and the playback for its
// own. `sim`'s random source must draw from a generator seeded with `r.seed`.
void startRecordedMatch(Simulation& sim, const MatchRecording& r);

// Carries out a command between steps, as the match did and as its playback does again.
void applyWorldCommand(Simulation& sim, const CommandRecord& c);

// The setup of the match `sim` is about to start with the given save, as a recording.
MatchRecording recordingSetup(const Simulation& sim, Mode mode, bool resume, const SaveData& save,
                              int startFloor, std::string mapId, std::uint64_t seed);

class MatchRecorder final : public InputSource {
public:
  // A new match with this setup (its stream starts empty); the previous one is forgotten.
  void begin(MatchRecording setup);
  // Nothing more is recorded.
  void stop() { active_ = false; }
  // Stops; a match left before its result is kept as far as it went, ended at `sim`.
  void close(const Simulation& sim);
  bool active() const { return active_; }

  // Before a step: online, the guests' inputs in `sim` are made canonical and noted, and so
  // are the seats that emptied or filled since the last step. The step then samples `devices`
  // through this recorder.
  void beforeStep(Simulation& sim, InputSource* devices);
  InputFrame sample(int slot, bool twoKeyboard) override;
  // After the step: the match's result, when it came in this step, finishes a recording.
  void afterStep(const Simulation& sim);
  // A command about to act on the world between steps.
  void command(const CommandRecord& c);

  // The recording up to the latest result of the match (a climb revived after a fall goes on
  // to the next); nullopt before any.
  const std::optional<MatchRecording>& finished() const { return finished_; }
  // The recording up to now, ended at the world as `sim` stands.
  MatchRecording sofar(const Simulation& sim) const;
  long steps() const { return steps_; }

private:
  MatchRecording setup_;
  StepWriter writer_;
  StepInputs step_;
  InputSource* devices_ = nullptr;
  std::array<bool, RecordedSlots> away_{};
  long steps_ = 0;
  bool active_ = false;
  bool ended_ = false; // the world stood at a result after the last step
  bool online_ = false;
  int localSlot_ = 0;
  std::optional<MatchRecording> finished_;
};

} // namespace belvane
