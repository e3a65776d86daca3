#pragma once
// Plays whole matches headlessly: AI pilots drive every archer (also the climb's slot 0, which
// they point at the nearest enemy), the simulation steps at the fixed tick until the match ends
// or a tick limit is reached, and each match leaves a summary. The base of belvane-sim, its
// benchmarks, balance checks and the simulation's soak tests.
//
// The pilots stand in for human players. The rival AI goes for the first human archer in slot
// order, which is the game's rule for its own rivals; pilots that used it would all hunt slot 0
// and leave the later slots alone, so a pilot picks its own target, the nearest opponent. And as
// a player decides on the last frame shown, a pilot sees the world as the tick began, not as the
// archers stepped before its own have already changed it.
#include "game/model/rules.hpp"
#include "game/replay/match_recorder.hpp"
#include "game/sim/match_modes.hpp"
#include "game/sim/simulation.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace belvane {

struct RunOptions {
  Mode mode = Mode::DuelAi;
  std::string map;    // map id ("floor-3", "crystal", ...); empty = the mode's built-in rule
  int floor = 1;      // start floor of the climb
  int fighters = 2;   // archers of a local or online duel (2-4)
  int aiCount = 1;    // rivals of a versus-AI duel: 1 or 2 as the game offers, 3 for a
                      // four-archer duel that only the runner sets up
  int difficulty = 4; // 1-10
  int killGoal = 10;  // kills that win a duel; 0 = on stocks
  std::uint64_t seed = 1;
  int matches = 1;
  long maxTicks = 60L * 60 * 15; // per match: 15 minutes of game time
  Rules rules;
  bool revive = false; // the climb: revive the fallen archer in place and climb on
};

struct FighterSummary {
  int slot = 0;
  bool ai = false;
  int kills = 0;
  int stocks = 0;
  long long score = 0;
};

struct MatchSummary {
  std::uint64_t seed = 0;
  bool finished = false; // ended with a result before the tick limit
  std::string resultKey;
  std::string result;
  long ticks = 0;
  int revives = 0; // times the climbing archer was revived
  long long score = 0;
  int floor = 1;
  int wave = 0;
  std::vector<FighterSummary> fighters;
  // A fingerprint of the world at the end: the bits of every body's and arrow's position and
  // speed, and the score. Two builds that played the same match bit for bit agree on it.
  std::uint64_t stateHash = 0;
};

// Called after every tick with the world as it stands (soak checks, statistics).
using TickObserver = std::function<void(const Simulation&, long tick)>;

// One match from a fresh simulation seeded with `seed`. With a recorder the match is recorded,
// and its pilots then take their chances from a generator of their own and keep their own
// timers, so that the world holds only what the recorded inputs make again.
MatchSummary runMatch(const RunOptions& options, std::uint64_t seed,
                      const TickObserver& observer = {}, MatchRecorder* recorder = nullptr);

// Seeds of the matches of a run: the first is options.seed, then one per match after it.
std::uint64_t matchSeed(const RunOptions& options, int index);

} // namespace belvane
