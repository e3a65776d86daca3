// Cost of one match picture: a busy four-archer duel (arrows, particles, Darkness) drawn into a
// reused display list, with the number of commands and floats it produces.
#include "game/render/frame_composer.hpp"
#include "game/render/world_renderer.hpp"
#include "tests/render/render_scene.hpp"

#include <benchmark/benchmark.h>

namespace belvane {
namespace {

void BM_DrawWorldBusyDuel(benchmark::State& state) {
  test::Scene scene;
  test::fillBusyDuel(scene);
  DisplayList list;
  for (auto _ : state) {
    list.clear();
    drawWorld(list, *scene, 1.5, -0.5);
    scene->time += 1.0 / 60;
    benchmark::DoNotOptimize(list.buffer().data());
  }
  state.counters["commands"] = list.commandCount();
  state.counters["floats"] = double(list.buffer().size());
  state.counters["strings"] = double(list.strings().size());
}
BENCHMARK(BM_DrawWorldBusyDuel);

void BM_ComposeFrameBusyDuel(benchmark::State& state) {
  test::Scene scene;
  test::fillBusyDuel(scene);
  FrameInput frame;
  frame.view = {.scale = 2, .ox = 0, .oy = 0, .cw = 1920, .ch = 1080};
  DisplayList list;
  for (auto _ : state) {
    composeFrame(list, *scene, frame);
    scene->time += 1.0 / 60;
    benchmark::DoNotOptimize(list.buffer().data());
  }
  state.counters["commands"] = list.commandCount();
}
BENCHMARK(BM_ComposeFrameBusyDuel);

} // namespace
} // namespace belvane

BENCHMARK_MAIN();
