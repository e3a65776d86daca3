// The headless runner records a match to a file and plays a recording file back, printing the
// result and the final state; the WebAssembly build of the runner plays the native build's
// recordings to the same end, and both refuse a damaged file.
#include "tests/sim/sim_command.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace belvane::test {
namespace {

const std::string Native = BELVANE_SIM_PATH;

std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("belvane-replay-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

struct Scene {
  const char* name;
  const char* args;
};

constexpr Scene Scenes[] = {
    {"climb with revive, all mutators", "--mode ascent --revive --mutators all"},
    {"local duel of four, all mutators", "--mode duel-local --fighters 4 --mutators all"},
    {"duel against two rivals", "--mode duel-ai --ai 2 --difficulty 8"},
    {"online duel of four on the host", "--mode duel-online --fighters 4 --mutators all"},
};

std::vector<std::string> players() {
  std::vector<std::string> out{Native};
#ifdef BELVANE_WASM_SIM_PATH
  out.push_back(std::string(BELVANE_NODE) + " " + BELVANE_WASM_SIM_PATH);
#endif
  return out;
}

TEST(RunnerPlayback, PlaysARecordedMatchToItsEnd) {
  for (const Scene& scene : Scenes) {
    SCOPED_TRACE(scene.name);
    const std::string file = tempPath("match.txt");
    const SimRun recorded = runCommand(Native, std::string(scene.args) +
                                                   " --seed 13 --max-ticks 4000 --record " + file);
    ASSERT_EQ(recorded.status, 0) << recorded.out;
    const nlohmann::json live = untimed(recorded.out)["matches"][0];
    for (const std::string& runner : players()) {
      SCOPED_TRACE(runner);
      const SimRun played = runCommand(runner, "--play " + file);
      ASSERT_EQ(played.status, 0) << played.out;
      const nlohmann::json j = nlohmann::json::parse(played.out, nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << played.out;
      EXPECT_TRUE(j["same"].get<bool>());
      // The end printed is the live match's end, not only the recording's word for it.
      EXPECT_EQ(j["state"], live["state"]);
      EXPECT_EQ(j["steps"], live["ticks"]);
      EXPECT_EQ(j["resultKey"], live["finished"].get<bool>() ? live["resultKey"] : "");
    }
    std::filesystem::remove(file);
  }
}

TEST(RunnerPlayback, RefusesADamagedFileAndSaysWhy) {
  const std::string file = tempPath("damaged.txt");
  ASSERT_EQ(runCommand(Native, "--mode duel-ai --max-ticks 600 --record " + file).status, 0);
  std::string text;
  {
    std::ifstream in(file);
    std::getline(in, text);
  }
  {
    std::ofstream out(file);
    out << text.substr(0, text.size() / 2);
  }
  for (const std::string& runner : players()) {
    SCOPED_TRACE(runner);
    const SimRun played = runCommand(runner, "--play " + file);
    EXPECT_EQ(played.status, 2);
    EXPECT_NE(played.out.find("cut short"), std::string::npos) << played.out;
  }
  EXPECT_EQ(runCommand(Native, "--play " + tempPath("missing")).status, 2);
  std::filesystem::remove(file);
}

} // namespace
} // namespace belvane::test
