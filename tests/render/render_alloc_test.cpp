// Proof that a steady scene draws without allocating: this binary replaces the global operator
// new with a counting one, draws a busy duel once to size the display list, then draws it again
// and again while the clock runs.
#include "game/render/frame_composer.hpp"
#include "tests/render/render_scene.hpp"
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

TEST(RenderNoAllocation, SteadyFramesReuseTheDisplayList) {
  test::Scene scene;
  test::fillBusyDuel(scene);
  scene->enemies.push_back(test::makeEnemyAt("rival", 300, 100, 56, 72, 40));
  scene->enemies.back().king = true;
  scene->enemies.back().hp = 30;
  scene->enemies.back().flash = 0.1;
  FrameInput frame;
  frame.view = {.scale = 2, .ox = 0, .oy = 0, .cw = 1920, .ch = 1080};
  DisplayList list;
  const long first = test::allocationCount();
  composeFrame(list, *scene, frame);
  EXPECT_GT(test::allocationCount() - first, 0) << "the first frame sizes the list";
  const int commands = list.commandCount();

  const long before = test::allocationCount();
  for (int i = 0; i < 120; ++i) {
    scene->time += 1.0 / 60;
    scene->enemies.back().kingHits = i % 4;
    frame.shakeX = (i % 7) - 3;
    composeFrame(list, *scene, frame);
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
  EXPECT_EQ(list.commandCount(), commands);
}

} // namespace
} // namespace belvane
