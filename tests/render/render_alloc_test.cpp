// Proof that a steady scene draws without allocating: this binary replaces the global operator
// new with a counting one, draws a busy duel once to size the display list, then draws it again
// and again while the clock runs.
#include "game/render/frame_composer.hpp"
#include "tests/render/render_scene.hpp"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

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
  const long first = allocations.load();
  composeFrame(list, *scene, frame);
  EXPECT_GT(allocations.load() - first, 0) << "the first frame sizes the list";
  const int commands = list.commandCount();

  const long before = allocations.load();
  for (int i = 0; i < 120; ++i) {
    scene->time += 1.0 / 60;
    scene->enemies.back().kingHits = i % 4;
    frame.shakeX = (i % 7) - 3;
    composeFrame(list, *scene, frame);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(list.commandCount(), commands);
}

} // namespace
} // namespace belvane
