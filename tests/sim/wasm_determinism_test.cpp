// The core plays the same game in both builds: the headless runner built natively and built
// with Emscripten (run by node) play the same seeds to the same results, tick counts, scores
// and end-of-match states, bit for bit. A difference means some step depends on the compiler or
// its maths library (a transcendental function, a contracted multiply-add, an unordered walk).
#include "tests/sim/sim_command.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace belvane::test {
namespace {

const std::string Native = BELVANE_SIM_PATH;
const std::string Wasm = std::string(BELVANE_NODE) + " " + BELVANE_WASM_SIM_PATH;

struct Scene {
  const char* name;
  const char* args;
};

// The figures' scenes, each with and without every mutator, cut short where a match runs long.
constexpr Scene Scenes[] = {
    {"duel against two rivals", "--mode duel-ai --ai 2"},
    {"duel against two rivals, all mutators", "--mode duel-ai --ai 2 --mutators all"},
    {"local duel of four", "--mode duel-local --fighters 4"},
    {"local duel of four, all mutators", "--mode duel-local --fighters 4 --mutators all"},
    {"climb with revive", "--mode ascent --revive"},
    {"climb with revive, all mutators", "--mode ascent --revive --mutators all"},
};

TEST(WasmDeterminism, BothBuildsPlayTheSameMatches) {
  for (const Scene& scene : Scenes) {
    SCOPED_TRACE(scene.name);
    const std::string args =
        std::string(scene.args) + " --difficulty 7 --seed 11 --matches 2 --max-ticks 5000";
    const SimRun native = runCommand(Native, args);
    const SimRun wasm = runCommand(Wasm, args);
    ASSERT_EQ(native.status, 0) << native.out;
    ASSERT_EQ(wasm.status, 0) << wasm.out;
    const nlohmann::json a = untimed(native.out);
    const nlohmann::json b = untimed(wasm.out);
    ASSERT_FALSE(a.is_discarded()) << native.out;
    ASSERT_FALSE(b.is_discarded()) << wasm.out;
    EXPECT_EQ(a, b);

    // The comparison has something to compare: matches that went on for a while, and end
    // states that tell two matches apart.
    std::set<std::string> states;
    for (const nlohmann::json& m : a["matches"]) {
      EXPECT_GT(m["ticks"].get<long>(), 600);
      states.insert(m["state"].get<std::string>());
    }
    EXPECT_EQ(states.size(), 2u);
  }
}

TEST(WasmDeterminism, TheWasmRunnerRejectsBadOptionsLikeTheNative) {
  EXPECT_EQ(runCommand(Wasm, "--mode chess").status, 2);
  EXPECT_EQ(runCommand(Native, "--mode chess").status, 2);
}

} // namespace
} // namespace belvane::test
