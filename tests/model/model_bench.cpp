// Speed of the per-tick grid queries on the built-in arenas: TileGrid hits and sweep, and
// BodyGrid query with a crowded arena. Run: model_bench [--benchmark_filter=...]
#include "game/model/body_grid.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/tile_grid.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace belvane {
namespace {

// Query positions spread over the arena and a little beyond it.
struct Probe {
  double x, y;
};
std::vector<Probe> probes() {
  std::vector<Probe> out;
  for (int i = 0; i < 1024; ++i) out.push_back({(i * 37) % 1000 - 20.0, (i * 53) % 580 - 20.0});
  return out;
}

void BM_TileHits(benchmark::State& state) {
  TileGrid grid;
  grid.build(BuiltinArenas.floor(static_cast<int>(state.range(0))).platforms);
  const std::vector<Probe> at = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const Probe& p = at[i++ & 1023];
    benchmark::DoNotOptimize(grid.hits(p.x, p.y, 22, 36, true));
  }
}
BENCHMARK(BM_TileHits)->DenseRange(1, 5);

void BM_TileSweep(benchmark::State& state) {
  TileGrid grid;
  grid.build(BuiltinArenas.floor(static_cast<int>(state.range(0))).platforms);
  const std::vector<Probe> at = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const Probe& p = at[i++ & 1023];
    // An arrow's travel in one tick at up to ~900 units/s: about 15 units.
    benchmark::DoNotOptimize(grid.sweep(p.x, p.y, p.x + 12, p.y + 9, true));
  }
}
BENCHMARK(BM_TileSweep)->DenseRange(1, 5);

void BM_TileSweepLong(benchmark::State& state) {
  TileGrid grid;
  grid.build(std::vector<PlatformDef>{}); // nothing to hit: the walk runs its full length
  for (auto _ : state) benchmark::DoNotOptimize(grid.sweep(4, 4, 955, 535, true));
}
BENCHMARK(BM_TileSweepLong);

void BM_BodyQuery(benchmark::State& state) {
  BodyGrid grid;
  const int bodies = static_cast<int>(state.range(0));
  for (int b = 0; b < bodies; ++b) {
    grid.insert(b, (b * 47) % 940, (b * 29) % 500, b < 4 ? 22 : 30, b < 4 ? 36 : 30);
  }
  std::vector<int> out;
  out.reserve(64);
  const std::vector<Probe> at = probes();
  std::size_t i = 0;
  for (auto _ : state) {
    const Probe& p = at[i++ & 1023];
    benchmark::DoNotOptimize(grid.query(p.x, p.y, 16, 8, out).size()); // an arrow's box
  }
}
BENCHMARK(BM_BodyQuery)->Arg(12)->Arg(40)->Arg(200);

void BM_BodyRefill(benchmark::State& state) {
  BodyGrid grid;
  for (auto _ : state) {
    grid.clear();
    for (int b = 0; b < 40; ++b) grid.insert(b, (b * 47) % 940, (b * 29) % 500, 30, 30);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BodyRefill);

} // namespace
} // namespace belvane

BENCHMARK_MAIN();
