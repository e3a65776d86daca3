#pragma once
// Shared set-up of the shell tests: a GameShell on in-memory storage with seeded random
// sources, driven by animation frames on a clock of the test's own.
#include "game/model/memory_storage.hpp"
#include "game/model/save_data.hpp"
#include "game/shell/game_shell.hpp"
#include "game/sim/seeded_random.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace belvane::test {

inline constexpr double FrameMs = 1000.0 / 60; // one animation frame of a 60 Hz display

struct ShellFixture : ::testing::Test {
  MemoryStorage storage;
  SeededRandom shellRandom{7};
  SeededRandom simRandom{11};
  std::unique_ptr<GameShell> shell;

  // A shell as a page load makes it: it reads the save from `storage`.
  void make() {
    shell = std::make_unique<GameShell>(
        storage, [this] { return shellRandom(); }, [this] { return simRandom(); });
    shell->init(0);
  }
  void SetUp() override { make(); }

  // Runs animation frames of `ms` each and returns the steps they ran.
  int frames(int count, double ms = FrameMs) {
    int steps = 0;
    for (int i = 0; i < count; ++i) steps += frame(ms).steps;
    return steps;
  }
  // One animation frame `ms` after the last.
  FrameReport frame(double ms = FrameMs) {
    now += ms;
    return shell->frame(now, false, now / 1000);
  }
  SaveData stored() { return loadSave(storage); }
  double now = 0;
};

} // namespace belvane::test
