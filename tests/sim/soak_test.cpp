// Soak: many seeded matches of every mode through the headless runner, checking every tick
// that no number went bad, no body left sane bounds, and that every match comes to an end.
#include "game/sim/simulation.hpp"
#include "tools/sim/match_runner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace belvane::test {
namespace {

struct SoakCase {
  const char* name;
  Mode mode;
  int fighters;
  int aiCount;
  int difficulty;
  int killGoal;
  bool revive;
  const char* map;
  std::vector<const char*> rules;
};

bool finite(double v) {
  return std::isfinite(v);
}

// What must hold of the world after every tick.
std::string worldFault(const Simulation& sim) {
  auto bodyFault = [](const Actor& a) -> std::string {
    for (const double v : {a.x, a.y, a.vx, a.vy, a.w, a.h}) {
      if (!finite(v)) return "non-finite body";
    }
    if (a.dead) return {};
    // Bodies wrap: they stand at most their own size beyond an edge (the bottom edge can be
    // overshot by one tick of fall before the wrap, and the top by a wrap cooldown's flight).
    if (a.x < -a.w - 1 || a.x > ArenaW + 1) return "body outside x";
    if (a.y < -a.h - 400 || a.y > ArenaH + 60) return "body outside y";
    if (std::abs(a.vx) > 2000 || std::abs(a.vy) > 2000) return "body too fast";
    if (a.hp < 0 || a.hp > a.maxHp) return "hit points out of range";
    return {};
  };
  for (const Actor& p : sim.players) {
    if (std::string f = bodyFault(p); !f.empty()) return "archer: " + f;
  }
  for (const Actor& e : sim.enemies) {
    if (std::string f = bodyFault(e); !f.empty()) return "enemy " + std::string(e.kind) + ": " + f;
  }
  for (const Arrow& a : sim.arrows) {
    if (!finite(a.x) || !finite(a.y) || !finite(a.vx) || !finite(a.vy)) return "arrow NaN";
    if (a.x < -a.w - 1 || a.x > ArenaW + 1 || a.y > ArenaH + 1 || a.y < -170) {
      return "arrow outside";
    }
  }
  for (const Particle& p : sim.particles) {
    if (!finite(p.x) || !finite(p.y)) return "particle NaN";
  }
  if (!finite(sim.hitstop) || sim.hitstop < 0 || sim.trauma < 0 || sim.trauma > 1) {
    return "feedback out of range";
  }
  if (sim.combo < 0 || sim.combo > 12) return "combo out of range";
  return {};
}

class SoakTest : public ::testing::TestWithParam<SoakCase> {};

TEST_P(SoakTest, SeededMatchesRunCleanToTheirEnd) {
  const SoakCase& c = GetParam();
  RunOptions options;
  options.mode = c.mode;
  options.fighters = c.fighters;
  options.aiCount = c.aiCount;
  options.difficulty = c.difficulty;
  options.killGoal = c.killGoal;
  options.revive = c.revive;
  options.map = c.map;
  options.maxTicks = 60L * 60 * 20;
  for (const char* rule : c.rules) ASSERT_TRUE(setRuleValue(options.rules, rule, true));

  for (int m = 0; m < 6; ++m) {
    const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(m) * 7919;
    std::string fault;
    long faultTick = -1;
    const MatchSummary s = runMatch(options, seed, [&](const Simulation& sim, long tick) {
      if (faultTick >= 0) return;
      fault = worldFault(sim);
      if (!fault.empty()) faultTick = tick;
    });
    EXPECT_EQ(faultTick, -1) << c.name << " seed " << seed << ": " << fault;
    EXPECT_TRUE(s.finished) << c.name << " seed " << seed << " stuck at " << s.ticks;
    EXPECT_FALSE(s.resultKey.empty()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, SoakTest,
    ::testing::Values(SoakCase{"climb", Mode::Ascent, 2, 1, 4, 0, false, "", {}},
                      SoakCase{"climbToTheTop", Mode::Ascent, 2, 1, 7, 0, true, "", {}},
                      SoakCase{"climbDesigned", Mode::Ascent, 2, 1, 10, 0, true, "crypt", {}},
                      SoakCase{"versusOne", Mode::DuelAi, 2, 1, 1, 5, false, "", {}},
                      SoakCase{"versusTwo", Mode::DuelAi, 3, 2, 10, 10, false, "floor-3", {}},
                      SoakCase{"versusStocks", Mode::DuelAi, 3, 2, 6, 0, false, "floor-5", {}},
                      SoakCase{"local4", Mode::DuelLocal, 4, 1, 4, 5, false, "floor-2", {}},
                      SoakCase{"online3", Mode::DuelOnline, 3, 1, 8, 5, false, "floor-4", {}},
                      SoakCase{"mutated",
                               Mode::DuelAi,
                               3,
                               2,
                               9,
                               5,
                               false,
                               "",
                               {"bounce", "haste", "moon", "ice", "titan", "phoenix", "vamp",
                                "streak", "wind", "dodgeStomp"}},
                      SoakCase{"mutatedClimb",
                               Mode::Ascent,
                               2,
                               1,
                               5,
                               0,
                               true,
                               "",
                               {"bounce", "pixie", "streak", "traps", "wind", "phoenix"}}),
    [](const ::testing::TestParamInfo<SoakCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace belvane::test
