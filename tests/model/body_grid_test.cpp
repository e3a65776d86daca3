// BodyGrid: each overlapping body once per query, across buckets, beyond 128 bodies and across
// the wrap of the query generation; boxes at the arena edges.
#include "game/model/body_grid.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace belvane {
namespace {

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(BodyGrid, ReportsABodyInFourBucketsOnce) {
  BodyGrid g;
  g.insert(7, 40, 40, 60, 60); // buckets (0,0), (1,0), (0,1), (1,1)
  std::vector<int> out{99, 98};
  EXPECT_EQ(g.query(0, 0, 200, 200, out), (std::vector<int>{7}));
  EXPECT_EQ(&g.query(0, 0, 200, 200, out), &out);
}

TEST(BodyGrid, FindsOnlyStrictOverlaps) {
  BodyGrid g;
  g.insert(1, 100, 100, 20, 20);
  struct Case {
    double x, y, w, h;
    bool found;
  };
  const Case cases[] = {
      {90, 90, 10, 10, false},                            // touches the top-left corner
      {120, 100, 5, 5, false},                            // touches the right edge
      {90, 90, 10.5, 10.5, true}, {105, 105, 1, 1, true}, // inside
      {0, 0, 960, 540, true},                             // the whole arena
      {100, 120, 20, 5, false},                           // touches the bottom edge
  };
  std::vector<int> out;
  for (const Case& c : cases) {
    EXPECT_EQ(!g.query(c.x, c.y, c.w, c.h, out).empty(), c.found) << c.x << "," << c.y;
  }
}

TEST(BodyGrid, BodiesAtTheArenaEdges) {
  BodyGrid g;
  g.insert(3, -10, 200, 22, 36);   // partly off the left edge
  g.insert(4, 950, 520, 30, 40);   // past the right and bottom edges
  g.insert(5, 2000, 2000, 10, 10); // wholly outside: in no bucket
  std::vector<int> out;
  EXPECT_EQ(g.query(0, 200, 12, 10, out), (std::vector<int>{3}));
  EXPECT_TRUE(g.query(950, 200, 10, 10, out).empty()); // no wrap across the edge
  EXPECT_EQ(g.query(955, 530, 5, 10, out), (std::vector<int>{4}));
  EXPECT_EQ(g.query(-100, -100, 5000, 5000, out), (std::vector<int>{3, 4}));
  EXPECT_EQ(g.count(), 3);
}

TEST(BodyGrid, MoreThan128BodiesAreEachFoundOnce) {
  BodyGrid g;
  std::vector<int> want;
  for (int i = 0; i < 300; ++i) {
    g.insert(1000 + i, (i % 30) * 31.0, (i / 30) * 50.0, 40, 40); // many span several buckets
    want.push_back(1000 + i);
  }
  EXPECT_GE(g.markLength(), 300u);
  std::vector<int> out;
  EXPECT_EQ(sorted(g.query(0, 0, 960, 540, out)), want);
  // A second query reuses the marks of the first without losing anyone.
  EXPECT_EQ(sorted(g.query(0, 0, 960, 540, out)), want);
  g.clear();
  EXPECT_EQ(g.count(), 0);
  EXPECT_TRUE(g.query(0, 0, 960, 540, out).empty());
  g.insert(5, 10, 10, 10, 10);
  EXPECT_EQ(g.query(0, 0, 960, 540, out), (std::vector<int>{5}));
}

TEST(BodyGrid, MarksWrapAfter65535Queries) {
  BodyGrid g;
  g.insert(1, 30, 30, 100, 100); // four buckets
  g.insert(2, 800, 400, 10, 10);
  std::vector<int> out;
  ASSERT_EQ(g.query(0, 0, 200, 200, out), (std::vector<int>{1}));
  const std::uint16_t marked = g.generation();
  // 65,534 queries that never reach body 1 leave its mark stale; the next generation equals it
  // again and must not hide the body.
  for (int i = 0; i < 65534; ++i) {
    ASSERT_EQ(g.query(790, 390, 30, 30, out), (std::vector<int>{2})) << i;
  }
  EXPECT_EQ(g.query(0, 0, 200, 200, out), (std::vector<int>{1}));
  EXPECT_EQ(g.generation(), marked);
  for (int i = 0; i < 70000; ++i) {
    ASSERT_EQ(g.query(100, 100, 40, 40, out), (std::vector<int>{1})) << i;
  }
}

} // namespace
} // namespace belvane
