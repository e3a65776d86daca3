// Proof that the grids answer without allocating: this binary replaces the global operator new
// with a counting one and runs every query, also across the wrap of the 16-bit marks.
#include "game/model/body_grid.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/tile_grid.hpp"
#include "tests/support/alloc_counter.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace belvane {
namespace {

TEST(NoAllocation, CountingOperatorNewSeesAllocations) {
  // A direct call: new-expressions and allocator calls may be elided by the optimiser.
  const long before = test::allocationCount();
  void* block = ::operator new(64);
  ::operator delete(block);
  EXPECT_EQ(test::allocationCount() - before, 1);

  // Every other form counts as well: arrays, over-aligned blocks, the non-throwing calls.
  constexpr std::align_val_t wide{64};
  const long others = test::allocationCount();
  ::operator delete[](::operator new[](32));
  ::operator delete(::operator new(32, std::nothrow), std::nothrow);
  ::operator delete[](::operator new[](32, std::nothrow), std::nothrow);
  void* aligned = ::operator new(100, wide);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  ::operator delete(aligned, wide);
  ::operator delete[](::operator new[](32, wide), wide);
  ::operator delete(::operator new(32, wide, std::nothrow), wide, std::nothrow);
  EXPECT_EQ(test::allocationCount() - others, 6);
}

TEST(NoAllocation, TileGridQueries) {
  TileGrid grid;
  for (int floor = 1; floor <= 5; ++floor) {
    grid.build(BuiltinArenas.floor(floor).platforms);
    const long before = test::allocationCount();
    long found = 0;
    for (int i = 0; i < 70000; ++i) { // beyond one full turn of the marks
      const double x = (i * 37) % 1000 - 20.0;
      const double y = (i * 53) % 580 - 20.0;
      found += grid.hits(x, y, 22, 36, true) != nullptr;
      found += grid.solidHit(x, y, 22, 36) != nullptr;
      found += grid.sweep(x, y, x + 40, y + 25, i % 2 == 0) != nullptr;
      found += grid.flagSolid(static_cast<int>(x) / 8, static_cast<int>(y) / 8);
      grid.begin();
      grid.visit(x, y, 60, 60, [&](const TileCell& t) {
        if (!grid.marked(t.pi)) ++found;
        return false;
      });
    }
    EXPECT_EQ(test::allocationCount() - before, 0) << "floor " << floor;
    EXPECT_GT(found, 0);
  }
}

TEST(NoAllocation, BodyGridQueries) {
  BodyGrid grid;
  std::vector<int> out;
  out.reserve(256);
  // A first fill sizes the buckets; later ticks refill without allocating.
  auto fill = [&](int tick) {
    grid.clear();
    for (int b = 0; b < 200; ++b) {
      grid.insert(b, (b * 47 + tick) % 980 - 10.0, (b * 29 + tick) % 560 - 10.0, 22, 36);
    }
  };
  for (int tick = 0; tick < 3; ++tick) fill(tick);
  const long before = test::allocationCount();
  long found = 0;
  for (int i = 0; i < 70000; ++i) { // beyond one full turn of the query generation
    if (i % 1000 == 0) fill(i % 3);
    found += static_cast<long>(grid.query((i * 37) % 960, (i * 53) % 540, 80, 80, out).size());
  }
  EXPECT_EQ(test::allocationCount() - before, 0);
  EXPECT_GT(found, 0);
}

} // namespace
} // namespace belvane
