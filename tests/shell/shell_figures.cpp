// Figures of the final-kill replay, printed for the closing notes and never asserted (not a
// test, so it is built beside the tests but not run with them):
//   build/release/tests/shell/shell_figures
#include "game/net/sync_codec.hpp"
#include "game/shell/final_kill_replay.hpp"
#include "tests/shell/shell_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace belvane {
namespace {

using test::ShellFixture;

// Figures, printed and never asserted: the ring's memory in a four-archer match with 30 arrows
// in the air, and the core's time per frame (steps and draw) in play and while replaying.
TEST_F(ShellFixture, FiguresOfAFourArcherMatchWith30Arrows) {
  std::vector<double> pads(4 * 39, 0.0);
  for (int p = 0; p < 4; ++p) pads[std::size_t(p) * 39] = 1; // four connected pads
  shell->input().setGamepads(pads, 4);
  shell->play(Mode::DuelLocal);
  frame();
  Simulation& sim = shell->sim();
  ASSERT_EQ(sim.players.size(), 4u);
  sim.killGoal = 1;
  const auto volley = [&] {
    while (sim.arrows.size() < 30) {
      Arrow a;
      a.id = 1000 + int(sim.arrows.size());
      a.x = 120 + 25 * double(sim.arrows.size());
      a.y = 60;
      a.vx = 40;
      a.kind = "bolt";
      a.life = 3;
      a.owner = sim.players[0].id;
      sim.arrows.push_back(a);
    }
  };
  // In play nobody may die: the arrows keep flying and the match goes on. The median and the
  // 90th percentile are given, not the mean, which a busy machine's other work inflates; a
  // replay shows a new state one frame in three, so its dearer frames are in the percentile.
  struct Spread {
    double median = 0;
    double p90 = 0;
  };
  const auto timeFrames = [&](int count, bool refill) {
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
      if (refill) {
        volley();
        for (Actor& p : sim.players) p.invuln = 1;
      }
      const auto t0 = std::chrono::steady_clock::now();
      frame();
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return Spread{us[us.size() / 2], us[us.size() * 9 / 10]};
  };
  timeFrames(60, true);
  const Spread playing = timeFrames(200, true);
  const KillRing& ring = shell->killRing();
  volley();
  shell->frag();
  frame();
  ASSERT_TRUE(shell->replaying());
  const Spread replaying = timeFrames(300, false);
  std::string text; // the newest state as the host's message, for comparison
  packWorld(text, sim, 1, false);
  std::printf("[figures] ring: %zu states, %zu bytes held (%.0f per state; %zu as message text)\n",
              ring.size(), ring.bytes(), double(ring.bytes()) / double(ring.size()), text.size());
  std::printf("[figures] core per frame, median / 90th percentile: %.1f / %.1f us in play, "
              "%.1f / %.1f us while replaying\n",
              playing.median, playing.p90, replaying.median, replaying.p90);
}

} // namespace
} // namespace belvane
