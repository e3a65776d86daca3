// Soak: many seeded matches of every mode through the headless runner, with and without all
// twenty mutators at once, checking every tick that no number went bad, no body (the mirror
// ghost included) left sane bounds, and that every match comes to an end.
#include "game/sim/simulation.hpp"
#include "tools/sim/match_runner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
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
  std::vector<const char*> rules; // "all" switches every mutator on
  int matches = 6;
  int floor = 1; // start floor of a climb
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
    // A body can also be under the bottom edge while its wrap cooldown runs (Blink shot swaps
    // an archer that has just wrapped with one falling out of the bottom): it falls on for the
    // rest of the 0.2-s cooldown, and one tick more, before it wraps.
    const double belowBottom = 60 + 0.2 * ArcherTuning.maxFall;
    if (a.x < -a.w - 1 || a.x > ArenaW + 1) return "body outside x";
    if (a.y < -a.h - 400 || a.y > ArenaH + belowBottom) return "body outside y";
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
    // A shot leaves the muzzle of an archer who may stand partly past an edge, so it can start
    // beyond it, and a ricochet puts an arrow back where its step began; the next step wraps
    // it. Half a titan and the muzzle's reach bound that overhang.
    constexpr double Overhang = 48;
    if (a.x < -a.w - Overhang || a.x > ArenaW + Overhang || a.y > ArenaH + Overhang || a.y < -170) {
      return "arrow outside";
    }
  }
  if (sim.ghost) {
    if (std::string f = bodyFault(*sim.ghost); !f.empty()) return "ghost: " + f;
  }
  if (!finite(sim.crown.x) || !finite(sim.crown.y)) return "crown NaN";
  for (const Trail& t : sim.trails) {
    if (!finite(t.x) || !finite(t.y) || t.life <= 0) return "bad trail";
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
  options.floor = c.floor;
  // Thirty minutes of game time: a climb with every mutator on can take more than twenty (about
  // one seed in two hundred fights the King for that long under the mirror ghost), which is
  // slow, not stuck.
  options.maxTicks = 60L * 60 * 30;
  for (const std::string_view rule : c.rules) {
    if (rule == "all") {
      setAllRules(options.rules, true);
    } else {
      ASSERT_TRUE(setRuleValue(options.rules, rule, true)) << rule;
    }
  }

  long ticks = 0;
  for (int m = 0; m < c.matches; ++m) {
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
    ticks += s.ticks;
  }
  std::cout << "[ soaked   ] " << c.name << ": " << c.matches << " matches, " << ticks
            << " ticks\n";
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, SoakTest,
    ::testing::Values(
        SoakCase{"climb", Mode::Ascent, 2, 1, 4, 0, false, "", {}},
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
                 {"bounce", "haste", "moon", "ice", "titan", "phoenix", "vamp", "streak", "wind",
                  "dodgeStomp"}},
        SoakCase{"mutatedClimb",
                 Mode::Ascent,
                 2,
                 1,
                 5,
                 0,
                 true,
                 "",
                 {"bounce", "pixie", "streak", "traps", "wind", "phoenix"}},
        // Every mutator at once, in every mode.
        SoakCase{"allClimb", Mode::Ascent, 2, 1, 4, 0, true, "", {"all"}, 24},
        SoakCase{"allClimbTop", Mode::Ascent, 2, 1, 8, 0, true, "", {"all"}, 24, 5},
        SoakCase{"allClimbDesigned", Mode::Ascent, 2, 1, 6, 0, true, "crypt", {"all"}, 16},
        SoakCase{"allVersusOne", Mode::DuelAi, 2, 1, 3, 10, false, "", {"all"}, 40},
        SoakCase{"allVersusTwo", Mode::DuelAi, 3, 2, 9, 0, false, "floor-3", {"all"}, 40},
        SoakCase{"allLocal4", Mode::DuelLocal, 4, 1, 5, 5, false, "floor-2", {"all"}, 40},
        SoakCase{"allLocal2Pits", Mode::DuelLocal, 2, 1, 5, 0, false, "floor-1", {"all"}, 40},
        SoakCase{"allOnline3", Mode::DuelOnline, 3, 1, 7, 10, false, "floor-4", {"all"}, 40}),
    [](const ::testing::TestParamInfo<SoakCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace belvane::test
