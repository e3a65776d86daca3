// TileGrid: rasterisation ranges at and beyond the arena edges, solid-over-one-way precedence,
// collapsed traps, box and segment queries, and the rolling marks.
#include "game/model/arena.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/tile_grid.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace belvane {
namespace {

// A platform as the simulation holds it during play: a definition plus its trap timer.
struct PlayPlatform {
  double x = 0, y = 0, w = 0, h = 0;
  bool oneWay = false;
  std::string kind;
  std::optional<std::string> trap;
  double trapT = -1;
};

PlayPlatform solid(double x, double y, double w, double h) {
  return {x, y, w, h, false, {}, {}};
}
PlayPlatform ledge(double x, double y, double w, double h) {
  return {x, y, w, h, true, {}, {}};
}

// Columns (or rows) of row/column `fixed` that are not empty.
std::vector<int> filledCols(const TileGrid& g, int row) {
  std::vector<int> out;
  for (int c = 0; c < TileGrid::cols; ++c) {
    if (g.flag(TileGrid::idx(c, row)) != TileGrid::Empty) out.push_back(c);
  }
  return out;
}

int filledCount(const TileGrid& g) {
  int n = 0;
  for (int i = 0; i < TileGrid::n; ++i) n += g.flag(i) != TileGrid::Empty;
  return n;
}

TEST(TileGrid, CellRangesAtAndBeyondTheEdges) {
  struct Case {
    double x, y, w, h;
    int c0, c1, r0, r1; // expected covered range, half-open
  };
  const Case cases[] = {
      {10, 0, 20, 8, 1, 4, 0, 1},             // columns 1..3
      {-20, 0, 30, 8, 0, 2, 0, 1},            // end ceil(10/8) = 2
      {0, 0, 8, 8, 0, 1, 0, 1},               // exactly one cell
      {952, 536, 100, 100, 119, 120, 67, 68}, // clipped at the last column and row
      {-100, -100, 10, 10, 0, 0, 0, 0},       // wholly before the grid
      {960, 0, 40, 8, 0, 0, 0, 0},            // right of x = 960
      {0, 544, 40, 20, 0, 0, 0, 0},           // below y = 544
      {3, 3, 0, 4, 0, 1, 0, 1},               // zero width still touches its cell start
  };
  for (const Case& c : cases) {
    TileGrid::CellRange r = TileGrid::range(c.x, c.y, c.w, c.h);
    if (r.c1 <= r.c0 || r.r1 <= r.r0) r = {0, 0, 0, 0}; // covers nothing
    EXPECT_EQ(r.c0, c.c0) << c.x;
    EXPECT_EQ(r.c1, c.c1) << c.x;
    EXPECT_EQ(r.r0, c.r0) << c.y;
    EXPECT_EQ(r.r1, c.r1) << c.y;
  }
}

TEST(TileGrid, BuildsOnlyTheCellsInsideTheGrid) {
  TileGrid g;
  g.build(std::vector<PlayPlatform>{solid(10, 0, 20, 8), solid(-20, 16, 30, 8),
                                    solid(960, 40, 50, 16), solid(100, 544, 50, 30),
                                    solid(-80, 528, 192, 16)});
  EXPECT_EQ(filledCols(g, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(filledCols(g, 2), (std::vector<int>{0, 1}));
  EXPECT_TRUE(filledCols(g, 5).empty());    // right of the arena
  EXPECT_EQ(filledCols(g, 66).size(), 14u); // -80..112: columns 0..13
  EXPECT_EQ(filledCount(g), 3 + 2 + 14 * 2);
  // A box far outside every edge finds nothing and does not crash.
  EXPECT_NE(g.hits(-1e12, -1e12, 2e12, 2e12, true), nullptr);
  EXPECT_EQ(g.hits(5000, 5000, 10, 10, true), nullptr);
  EXPECT_EQ(g.hits(NAN, 0, 10, 10, true), nullptr);
}

TEST(TileGrid, SolidWinsSharedCellsWhicheverComesFirst) {
  for (const bool solidFirst : {true, false}) {
    const PlayPlatform wall = solid(40, 40, 16, 16);  // columns 5-6, rows 5-6
    const PlayPlatform shelf = ledge(24, 40, 64, 16); // columns 3-10, rows 5-6
    std::vector<PlayPlatform> list =
        solidFirst ? std::vector{wall, shelf} : std::vector{shelf, wall};
    TileGrid g;
    g.build(list);
    const int wallIndex = solidFirst ? 0 : 1;
    for (int col = 3; col <= 10; ++col) {
      const int i = TileGrid::idx(col, 5);
      const bool shared = col == 5 || col == 6;
      EXPECT_EQ(g.flag(i), shared ? TileGrid::Solid : TileGrid::OneWay) << col << solidFirst;
      EXPECT_EQ(g.cell(i)->pi, shared ? wallIndex : 1 - wallIndex) << col << solidFirst;
    }
  }
}

TEST(TileGrid, FirstListedKeepsCellsAmongEqualLevels) {
  TileGrid g;
  g.build(std::vector<PlayPlatform>{ledge(0, 0, 16, 8), ledge(8, 0, 16, 8)});
  EXPECT_EQ(g.cell(TileGrid::idx(1, 0))->pi, 0);
  EXPECT_EQ(g.cell(TileGrid::idx(2, 0))->pi, 1);
}

TEST(TileGrid, CollapsedCrackAddsNoCells) {
  struct Case {
    std::optional<std::string> trap;
    double trapT;
    bool present;
  };
  const Case cases[] = {{"crack", 0, false},
                        {"crack", -1, true},
                        {"crack", 0.4, true},
                        {"nova", 0, true},
                        {std::nullopt, 0, true}};
  for (const Case& c : cases) {
    PlayPlatform p = ledge(0, 0, 32, 16);
    p.trap = c.trap;
    p.trapT = c.trapT;
    TileGrid g;
    g.build(std::vector<PlayPlatform>{p});
    EXPECT_EQ(filledCount(g) > 0, c.present) << c.trap.value_or("none") << " " << c.trapT;
  }
}

TEST(TileGrid, OwnersCarryThePlatformAndItsDefaultKind) {
  TileGrid g;
  std::vector<PlatformDef> defs{makePlatform(0, 0, 32, 16, true),
                                makePlatform(64, 0, 32, 16, false),
                                makePlatform(128, 0, 32, 16, true, 0, "ice")};
  defs[1].kind.clear(); // a record without a kind
  g.build(defs);
  EXPECT_EQ(g.cell(TileGrid::idx(0, 0))->kind, "wood");
  EXPECT_EQ(g.cell(TileGrid::idx(8, 0))->kind, "brick");
  EXPECT_EQ(g.cell(TileGrid::idx(16, 0))->kind, "ice");
  const TileCell* c = g.cell(TileGrid::idx(9, 1));
  EXPECT_EQ(c->pi, 1);
  EXPECT_EQ(c->x, 64);
  EXPECT_EQ(c->w, 32);
  EXPECT_FALSE(c->oneWay);
}

TEST(TileGrid, HitsNeedsStrictOverlapAndTheOneWayOption) {
  TileGrid g;
  // A ledge that does not fill its cells: 4..28 x 4..12.
  g.build(std::vector<PlayPlatform>{ledge(4, 4, 24, 8), solid(100, 100, 20, 20)});
  EXPECT_EQ(g.hits(0, 0, 8, 8), nullptr); // one-way ignored without the option
  ASSERT_NE(g.hits(0, 0, 8, 8, true), nullptr);
  EXPECT_EQ(g.hits(0, 0, 4, 4, true), nullptr);  // shares a cell, touches only a corner
  EXPECT_EQ(g.hits(28, 4, 4, 4, true), nullptr); // touches the right edge
  EXPECT_EQ(g.hits(27.9, 4, 4, 4, true)->pi, 0);
  EXPECT_EQ(g.solidHit(110, 90, 5, 10), nullptr); // ends exactly at the top
  EXPECT_EQ(g.solidHit(110, 90, 5, 10.5)->pi, 1);
  EXPECT_FALSE(g.flagSolid(1, 1));
  EXPECT_TRUE(g.flagSolid(13, 13));
  EXPECT_FALSE(g.flagSolid(-1, 0));
  EXPECT_FALSE(g.flagSolid(120, 0));
  EXPECT_FALSE(g.flagSolid(0, 68));
}

TEST(TileGrid, VisitOffersEachCellInOrderUntilTrue) {
  TileGrid g;
  g.build(std::vector<PlayPlatform>{solid(0, 0, 16, 16), ledge(16, 0, 8, 8)});
  std::vector<int> seen;
  EXPECT_FALSE(g.visit(0, 0, 24, 16, [&](const TileCell& t) {
    seen.push_back(t.pi);
    return false;
  }));
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 0, 0})); // row 0: cols 0,1,2; row 1: cols 0,1
  int calls = 0;
  EXPECT_TRUE(g.visit(0, 0, 24, 16, [&](const TileCell&) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
  // begin/marked reduce that to once per platform.
  std::vector<int> once;
  g.begin();
  g.visit(0, 0, 24, 16, [&](const TileCell& t) {
    if (!g.marked(t.pi)) once.push_back(t.pi);
    return false;
  });
  EXPECT_EQ(once, (std::vector<int>{0, 1}));
}

TEST(TileGrid, SweepWalksTheCellsOfTheSegment) {
  TileGrid g;
  g.build(
      std::vector<PlayPlatform>{solid(80, 80, 8, 8), ledge(40, 160, 80, 8), solid(200, 0, 8, 540)});
  struct Case {
    double x0, y0, x1, y1;
    bool oneWay;
    int want; // platform index, -1 for none
  };
  const Case cases[] = {
      {82, 82, 300, 300, false, 0},  // starts inside a solid cell
      {0, 84, 150, 84, false, 0},    // horizontal along row 10
      {0, 90, 150, 90, false, -1},   // the row below misses it
      {84, 0, 84, 300, false, 0},    // vertical hits the solid cell first
      {84, 300, 84, 0, false, 0},    // ... from below as well
      {60, 140, 60, 200, false, -1}, // passes through the one-way ledge
      {60, 140, 60, 200, true, 1},   // stops at it with the option
      {10, 10, 10, 10, false, -1},   // zero length tests its start cell only
      {84, 84, 84, 84, false, 0},
      {0, 0, 300, 300, false, 0}, // diagonal through (80, 80)
      {190, 300, 230, 300, false, 2},
      {-50, 84, 100, 84, false, 0},  // starts outside the grid and walks in
      {1010, 84, 100, 84, false, 2}, // from beyond the right edge
  };
  for (const Case& c : cases) {
    const TileCell* hit = g.sweep(c.x0, c.y0, c.x1, c.y1, c.oneWay);
    EXPECT_EQ(hit ? hit->pi : -1, c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST(TileGrid, SweepStopsAfterAHundredNinetyCells) {
  TileGrid g;
  g.build(std::vector<PlayPlatform>{solid(0, 0, 8, 8)});
  // The walk tests its start cell and 189 more: from cell 189 it reaches cell 0, from cell 190
  // it ends one short.
  EXPECT_NE(g.sweep(189 * 8 + 4, 4, -100, 4), nullptr);
  EXPECT_EQ(g.sweep(190 * 8 + 4, 4, -100, 4), nullptr);
  EXPECT_EQ(g.sweep(-1e300, 4, 1e300, 4), nullptr); // absurd input ends quietly
}

TEST(TileGrid, MarksWrapAfter65535Passes) {
  TileGrid g;
  g.build(std::vector<PlayPlatform>{solid(0, 0, 8, 8), solid(16, 0, 8, 8)});
  g.begin();
  EXPECT_FALSE(g.marked(0));
  EXPECT_TRUE(g.marked(0));
  const std::uint16_t first = g.stamp();
  // After 65,535 more passes the stamp comes round to the same value; the stale mark must not
  // make platform 0 look visited.
  for (int i = 0; i < 65535; ++i) g.begin();
  EXPECT_EQ(g.stamp(), first);
  EXPECT_FALSE(g.marked(0));
  EXPECT_FALSE(g.marked(1));
  EXPECT_TRUE(g.marked(1));
}

TEST(TileGrid, MarksGrowWithThePlatformCount) {
  TileGrid g;
  EXPECT_EQ(g.seenLength(), 64u);
  std::vector<PlayPlatform> many;
  for (int i = 0; i < 100; ++i) many.push_back(ledge(i * 8.0, 200, 8, 8));
  g.build(many);
  EXPECT_EQ(g.seenLength(), 108u);
  g.begin();
  EXPECT_FALSE(g.marked(99));
  EXPECT_TRUE(g.marked(99));
  EXPECT_EQ(g.hits(99 * 8 + 1, 201, 2, 2, true)->pi, 99);
}

TEST(TileGrid, RebuildReplacesEverything) {
  TileGrid g;
  g.build(BuiltinArenas[0].platforms);
  EXPECT_TRUE(g.flagSolid(60, 30)); // central pillar of Crystal Vault
  g.build(std::vector<PlayPlatform>{});
  EXPECT_EQ(filledCount(g), 0);
  g.build(BuiltinArenas[0].platforms);
  g.clear();
  EXPECT_EQ(filledCount(g), 0);
}

} // namespace
} // namespace belvane
