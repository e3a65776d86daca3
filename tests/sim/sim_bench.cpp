// Tick throughput of the simulation: whole matches through the headless runner per mode, with
// no mutator and with all twenty, and the arrow step alone under a heavy volley.
#include "game/model/aim.hpp"
#include "game/model/rules.hpp"
#include "game/sim/seeded_random.hpp"
#include "tools/sim/match_runner.hpp"

#include <benchmark/benchmark.h>

namespace belvane {
namespace {

// Plays one whole match per iteration. The seed restarts at 1 on each call and rises by one per
// match, so iteration n plays seed n and the reported time averages over different matches.
void runMode(benchmark::State& state, Mode mode, int fighters, int aiCount,
             bool allMutators = false) {
  RunOptions options;
  setAllRules(options.rules, allMutators);
  options.mode = mode;
  options.fighters = fighters;
  options.aiCount = aiCount;
  options.difficulty = 7;
  options.killGoal = 10;
  options.revive = true;
  std::uint64_t seed = 1;
  long ticks = 0;
  for (auto _ : state) {
    const MatchSummary s = runMatch(options, seed++);
    ticks += s.ticks;
    // Keeps the score, and with it the match, from being optimised away as unused.
    benchmark::DoNotOptimize(s.score);
  }
  // kIsRate divides the summed ticks by the measured time, so modes whose matches differ in length
  // can still be compared.
  state.counters["ticks/s"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}

void BM_ClimbMatch(benchmark::State& state) {
  runMode(state, Mode::Ascent, 2, 1);
}
void BM_VersusTwoAiMatch(benchmark::State& state) {
  runMode(state, Mode::DuelAi, 3, 2);
}
void BM_LocalFourMatch(benchmark::State& state) {
  runMode(state, Mode::DuelLocal, 4, 1);
}

// The same matches with all twenty mutators on at once.
void BM_ClimbMatchAllMutators(benchmark::State& state) {
  runMode(state, Mode::Ascent, 2, 1, true);
}
void BM_VersusTwoAiMatchAllMutators(benchmark::State& state) {
  runMode(state, Mode::DuelAi, 3, 2, true);
}
void BM_LocalFourMatchAllMutators(benchmark::State& state) {
  runMode(state, Mode::DuelLocal, 4, 1, true);
}

void BM_ArrowStep(benchmark::State& state) {
  SeededRandom gen(3);
  // The lambda holds a reference to gen, which must outlive sim, hence the order of declaration.
  Simulation sim([&gen] { return gen(); });
  sim.killGoal = 10;
  sim.pads = 4;
  sim.start(Mode::DuelLocal, 4, false, defaultSave());
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The volley is rebuilt off the clock, so every iteration steps the same fresh arrows.
    state.PauseTiming();
    sim.arrows.clear();
    sim.particles.clear();
    for (int i = 0; i < count; ++i) {
      Arrow a;
      a.id = i + 1;
      // Spreads the arrows over x 20 to 939 and y 20 to 519: arrow 25 gets x = 20 + 925 % 920 = 25
      // and y = 20 + 1325 % 500 = 345.
      a.x = 20 + (i * 37) % 920;
      a.y = 20 + (i * 53) % 500;
      const Vec2 d = aimVector(i);
      a.vx = d.x * 600;
      a.vy = d.y * 600;
      a.kind = "bolt";
      a.life = 5;
      a.owner = -1;
      sim.arrows.push_back(a);
    }
    // Renewed each time so that hits do not wear the archers down and change the work between
    // iterations.
    for (Actor& p : sim.players) p.invuln = 100;
    state.ResumeTiming();
    sim.fillBodies();
    sim.stepArrows(1.0 / 60);
  }
  // Counts arrows, not iterations, so the runs with 32 and 200 compare by cost per arrow.
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ClimbMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusTwoAiMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalFourMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClimbMatchAllMutators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersusTwoAiMatchAllMutators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalFourMatchAllMutators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowStep)->Arg(32)->Arg(200);

} // namespace
} // namespace belvane

BENCHMARK_MAIN();
