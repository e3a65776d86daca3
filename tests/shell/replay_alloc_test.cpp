// Recording the world for the final-kill replay allocates nothing per step once the ring is
// made: this binary counts every global allocation.
#include "game/shell/final_kill_replay.hpp"
#include "tests/shell/shell_fixture.hpp"
#include "tests/support/alloc_counter.hpp"

namespace belvane {
namespace {

using test::ShellFixture;

TEST_F(ShellFixture, RecordingAllocatesNothingPerStep) {
  shell->play(Mode::DuelLocal);
  frames(5); // the ring is made with the match's first step
  KillRing ring;
  ring.begin();
  const long before = test::allocationCount();
  for (int i = 0; i < 400; ++i) ring.record(shell->sim());
  EXPECT_EQ(test::allocationCount() - before, 0);
  EXPECT_EQ(ring.size(), KillRingStates);
}

} // namespace
} // namespace belvane
