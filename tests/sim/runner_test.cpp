// The headless runner: the command line as scripts use it (the option names, their aliases,
// the shape of the summary), the four-archer versus-AI duel it sets up, and pilots that do not
// gang up on one slot. The command-line cases run the built belvane-sim.
#include "tests/sim/sim_command.hpp"
#include "tools/sim/match_runner.hpp"

#include <array>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace belvane::test {
namespace {

SimRun runSim(const std::string& args) {
  return runCommand(BELVANE_SIM_PATH, args);
}

TEST(RunnerCommandLine, FiledNamesAndAliasesGiveTheSameMatches) {
  const SimRun filed = runSim("--mode duel-local --fighters 3 --difficulty 6 --matches 3 --seed 9 "
                              "--mutators storm,gold --max-ticks 4000 --kill-goal 5");
  const SimRun aliases =
      runSim("--mode duel-local --fighters 3 --difficulty 6 --matches 3 --seed 9 "
             "--rule storm --rule gold --ticks 4000 --goal 5");
  ASSERT_EQ(filed.status, 0) << filed.out;
  ASSERT_EQ(aliases.status, 0) << aliases.out;
  const nlohmann::json a = untimed(filed.out);
  ASSERT_FALSE(a.is_discarded()) << filed.out;
  EXPECT_EQ(a, untimed(aliases.out));
  EXPECT_EQ(a["rules"], nlohmann::json::parse(R"(["storm","gold"])"));
  EXPECT_EQ(a["killGoal"], 5);
  ASSERT_EQ(a["matches"].size(), 3u);
  long sum = 0;
  for (const nlohmann::json& m : a["matches"]) {
    EXPECT_LE(m["ticks"].get<long>(), 4000);
    EXPECT_EQ(m["kills"].size(), 3u);
    sum += m["ticks"].get<long>();
  }

  // The run's figures at the top level, beside the totals.
  const nlohmann::json timed = nlohmann::json::parse(filed.out);
  EXPECT_EQ(timed["ticks"], sum);
  EXPECT_EQ(timed["ticks"], timed["totals"]["ticks"]);
  EXPECT_TRUE(timed["seconds"].is_number());
  EXPECT_GT(timed["ticksPerSecond"].get<double>(), 0);
}

TEST(RunnerCommandLine, BadValuesFailWithStatusTwoAndHelpListsBothNames) {
  const char* bad[] = {"--mutators nosuch", "--kill-goal x",
                       "--max-ticks 0",     "--mode duel-ai --fighters 3 --ai 1",
                       "--fighters 5",      "--mode chess"};
  for (const char* args : bad) EXPECT_EQ(runSim(args).status, 2) << args;
  const SimRun help = runSim("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* name :
       {"--mutators", "--rule", "--max-ticks", "--ticks", "--kill-goal", "--goal", "--fighters"}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
}

TEST(RunnerCommandLine, FightersCountEveryArcherOfAVersusAiDuel) {
  for (int fighters = 2; fighters <= 4; ++fighters) {
    const SimRun run = runSim("--mode duel-ai --fighters " + std::to_string(fighters) +
                              " --matches 2 --seed 4 --kill-goal 5 --max-ticks 6000");
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["fighters"], fighters);
    for (const nlohmann::json& m : j["matches"]) {
      EXPECT_EQ(m["kills"].size(), static_cast<std::size_t>(fighters));
    }
  }
}

TEST(Runner, AFourArcherVersusAiDuelHasThreeRivals) {
  RunOptions options;
  options.mode = Mode::DuelAi;
  options.aiCount = 3;
  options.killGoal = 5;
  options.map = "floor-4";
  options.maxTicks = 600;
  int checked = 0;
  runMatch(options, 2, [&](const Simulation& sim, long tick) {
    if (tick != 1) return;
    ASSERT_EQ(sim.players.size(), 4u);
    EXPECT_FALSE(sim.players[0].isAi);
    const ArenaDef& a = sim.arena();
    for (int slot = 1; slot < 4; ++slot) {
      const Actor& p = sim.players[static_cast<std::size_t>(slot)];
      EXPECT_TRUE(p.isAi) << slot;
      EXPECT_NEAR(p.x, spawnPoint(a, slot).x, 1) << slot; // at its slot's spawn point
    }
    ++checked;
  });
  EXPECT_EQ(checked, 1);
}

// Pilots stand in for four players: over seeded duels every slot wins a fair share. Pilots that
// all hunted slot 0 left it about 5 % of the wins and slots 2 and 3 near 38 % each; pilots that
// saw the moves of the slots stepped before them in a tick gave the later slots a few points.
TEST(Runner, PilotsOfAFourArcherDuelShareTheWins) {
  RunOptions options;
  options.mode = Mode::DuelLocal;
  options.fighters = 4;
  options.difficulty = 7;
  options.killGoal = 5;
  std::array<int, 4> wins{};
  constexpr int Matches = 200;
  for (int m = 0; m < Matches; ++m) {
    const MatchSummary s = runMatch(options, matchSeed(options, m));
    ASSERT_TRUE(s.finished);
    ASSERT_EQ(s.resultKey.size(), 2u);
    wins[static_cast<std::size_t>(s.resultKey[1] - '0')] += 1;
  }
  for (int slot = 0; slot < 4; ++slot) {
    const double share = wins[static_cast<std::size_t>(slot)] / static_cast<double>(Matches);
    EXPECT_GT(share, 0.15) << "slot " << slot;
    EXPECT_LT(share, 0.35) << "slot " << slot;
  }
}

} // namespace
} // namespace belvane::test
