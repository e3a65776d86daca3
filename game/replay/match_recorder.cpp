/*
 * Captures a match while it is played, and sets up and acts on a simulation in the way that play
 * and playback share. After begin(), each simulation step sits between beforeStep and afterStep,
 * with sample() answering the simulation in the middle. These calls and command() fill one pending
 * step, step_, which afterStep appends to the stream. The order matters: a command counts for the
 * next step written, and an input sampled outside the pair would land in the wrong step.
 */
#include "game/replay/match_recorder.hpp"

#include "game/model/core_info.hpp"
#include "game/model/map_ids.hpp"
#include "game/model/memory_storage.hpp"
#include "game/replay/state_hash.hpp"
#include "game/sim/simulation.hpp"

namespace belvane {

void startRecordedMatch(Simulation& sim, const MatchRecording& r) {
  sim.rules = r.rules;
  sim.killGoal = r.killGoal;
  sim.aiCount = r.aiCount;
  sim.fighterCount = r.fighterCount;
  sim.pads = r.pads;
  sim.netMode = r.netMode;
  sim.localSlot = r.localSlot;
  sim.netInputs = {};
  sim.netWaits = {};
  sim.netCatchUp = {};
  sim.inputSeq = {};
  if (r.arena) {
    sim.customDef = r.arena;
  } else if (r.customArena) {
    // An arena without a recorded definition is one that recordingSetup found equal to the
    // built-in of the same id. Repeating its lookup, again with an empty storage, gives that arena
    // back whatever the player has saved under the id.
    MemoryStorage none;
    sim.customDef = resolveMap(none, r.mapId);
  } else {
    sim.customDef.reset();
  }
  const CarriedState& c = r.carried;
  sim.time = c.time;
  sim.trauma = c.trauma;
  sim.hitstop = c.hitstop;
  sim.comboT = c.comboT;
  sim.deathSeq = c.deathSeq;
  sim.setIdSeq(c.idSeq);
  sim.banner = c.banner;
  sim.bannerT = c.bannerT;
  // Starts from the defaults and takes just the recorded fields, so nothing else in a player's own
  // save can make a playback differ.
  SaveData save = defaultSave();
  save.unlocked = r.unlocked;
  save.bestScore = r.best;
  save.ascentScore = r.resumeScore;
  save.ascentFloor = r.resumeFloor;
  sim.start(r.mode, r.difficulty, r.resume, save, r.startFloor);
}

void applyWorldCommand(Simulation& sim, const CommandRecord& c) {
  // A negative slot turns into a huge index here, fails the size test and leaves archer null.
  const auto slot = static_cast<std::size_t>(c.slot);
  Actor* archer = slot < sim.players.size() ? &sim.players[slot] : nullptr;
  switch (c.kind) {
  case WorldCommand::Revive:
    sim.reviveLocal();
    break;
  case WorldCommand::Drop:
    sim.dropArcher(c.slot);
    break;
  case WorldCommand::Return:
    sim.returnArcher(c.slot);
    break;
  case WorldCommand::Wound:
    if (archer && !archer->dead) archer->hp = 1;
    break;
  case WorldCommand::Die:
    sim.killLocal();
    break;
  case WorldCommand::Frag:
    sim.fragFoe();
    break;
  case WorldCommand::Pause:
    if (sim.screen == Screen::Playing) sim.screen = Screen::Paused;
    break;
  case WorldCommand::Resume:
    if (sim.screen == Screen::Paused) sim.screen = Screen::Playing;
    break;
  case WorldCommand::SetPos:
    if (archer) {
      archer->x = c.x;
      archer->y = c.y;
      archer->grounded = false;
    }
    break;
  }
}

MatchRecording recordingSetup(const Simulation& sim, Mode mode, bool resume, const SaveData& save,
                              int startFloor, std::string mapId, std::uint64_t seed) {
  MatchRecording r;
  r.core = coreInfo();
  r.mode = mode;
  r.customArena = sim.customDef.has_value();
  if (sim.customDef) {
    MemoryStorage none;
    const std::optional<ArenaDef> builtIn = resolveMap(none, mapId);
    if (!builtIn || !(*builtIn == *sim.customDef)) r.arena = sim.customDef;
  }
  r.mapId = std::move(mapId);
  r.rules = sim.rules;
  r.difficulty = sim.difficulty;
  r.killGoal = sim.killGoal;
  r.aiCount = sim.aiCount;
  r.fighterCount = sim.fighterCount;
  r.pads = sim.pads;
  r.startFloor = startFloor;
  r.resume = resume && mode == Mode::Ascent;
  r.resumeScore = save.ascentScore;
  r.resumeFloor = save.ascentFloor;
  r.best = save.bestScore;
  r.unlocked = save.unlocked;
  r.netMode = sim.netMode;
  r.localSlot = sim.localSlot;
  r.seed = seed;
  // Filled by position: the order must follow CarriedState's declaration, and swapping two doubles
  // would still compile.
  r.carried = {sim.time,     sim.trauma,  sim.hitstop, sim.comboT,
               sim.deathSeq, sim.idSeq(), sim.banner,  sim.bannerT};
  return r;
}

void MatchRecorder::begin(MatchRecording setup) {
  setup_ = std::move(setup);
  writer_ = StepWriter{};
  step_ = StepInputs{};
  // Seats start as present, so one that is already away gets its Drop in the first step.
  away_ = {};
  steps_ = 0;
  ended_ = false;
  active_ = true;
  online_ = setup_.netMode == NetMode::Host;
  localSlot_ = setup_.localSlot;
  finished_.reset();
}

void MatchRecorder::beforeStep(Simulation& sim, InputSource* devices) {
  // Set even when nothing is recorded, because sample() still passes the devices' input on.
  devices_ = devices;
  if (!active_) return;
  for (std::size_t s = 0; s < sim.players.size() && s < away_.size(); ++s) {
    if (sim.players[s].away == away_[s]) continue;
    away_[s] = sim.players[s].away;
    step_.commands.push_back(
        {away_[s] ? WorldCommand::Drop : WorldCommand::Return, static_cast<int>(s), 0, 0});
  }
  if (!online_) return;
  for (std::size_t s = 0; s < step_.slots.size(); ++s) {
    if (static_cast<int>(s) == localSlot_) continue;
    SlotInput& in = step_.slots[s];
    sim.netInputs[s] = canonicalFrame(sim.netInputs[s]);
    in.frame = sim.netInputs[s];
    in.waits = sim.netWaits[s];
    if (std::optional<NumberedInput>& early = sim.netCatchUp[s]) {
      early->frame = canonicalFrame(early->frame);
      in.catchUp = early->frame;
    } else {
      // step_ lives on from step to step, so an old catch-up must be cleared or it would be
      // recorded again.
      in.catchUp.reset();
    }
  }
}

InputFrame MatchRecorder::sample(int slot, bool twoKeyboard) {
  InputFrame f = devices_ ? canonicalFrame(devices_->sample(slot, twoKeyboard)) : InputFrame{};
  // Online, the one local player is filed under its seat, whichever slot was asked for.
  const int at = online_ ? localSlot_ : slot;
  if (active_ && at >= 0 && at < RecordedSlots) step_.slots[static_cast<std::size_t>(at)].frame = f;
  return f;
}

void MatchRecorder::command(const CommandRecord& c) {
  if (active_) step_.commands.push_back(c);
}

void MatchRecorder::afterStep(const Simulation& sim) {
  if (!active_) return;
  writer_.write(steps_, step_);
  step_.commands.clear();
  ++steps_;
  const bool ended = sim.screen == Screen::Results;
  // Acts only on the step that enters the results, not on those spent there. steps_ has already
  // been counted up: a result in the 500th step gives steps 500 and finalKill 499.
  if (ended && !ended_) {
    finished_ = sofar(sim);
    finished_->finalKill = steps_ - 1;
  }
  ended_ = ended;
}

void MatchRecorder::close(const Simulation& sim) {
  // Past its last result (a climb revived after a fall) the match went on: keep all of it.
  if (active_ && steps_ > 0 && (!finished_ || !ended_)) finished_ = sofar(sim);
  active_ = false;
}

MatchRecording MatchRecorder::sofar(const Simulation& sim) const {
  MatchRecording r = setup_;
  r.inputs = writer_.bytes();
  r.steps = steps_;
  r.resultKey = sim.screen == Screen::Results ? sim.resultKey : std::string();
  r.result = sim.screen == Screen::Results ? sim.result : std::string();
  r.stateHash = worldHash(sim);
  r.archers = static_cast<int>(sim.players.size());
  return r;
}

} // namespace belvane
