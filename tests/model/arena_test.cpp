// Built-in arenas (their counts, materials and mirror symmetry), spawn points, and the rule
// that picks the arena a match plays.
#include "game/model/arena.hpp"
#include "game/model/builtin_arenas.hpp"
#include "tests/model/printers.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Compares the arena table with values written out by hand, then tries the functions that read it:
// spawn points, the choice of arena, the theme row and the platform builder. Tests that need an
// unusual arena change an ArenaDef of their own, so the shared table stays as it was for the
// others. Indices into the table start at 0 while floors start at 1, so index 3 is floor 4.
TEST(BuiltinArenas, Counts) {
  struct Case {
    const char* name;
    const char* bg;
    int theme;
    bool wrapY;
    SpawnPoint p1, p2;
    bool hasP3;
    std::size_t pits, platforms, wave1, wave2;
  };
  const Case cases[] = {
      {"Crystal Vault", "crystal", 2, false, {60, 460}, {880, 460}, true, 4, 14, 7, 7},
      {"Moss Spire", "moss", 1, false, {80, 460}, {860, 460}, false, 0, 10, 6, 6},
      {"Rime Crypt", "crypt", 0, true, {86, 292}, {848, 292}, true, 2, 16, 6, 7},
      {"Storm Keep", "storm", 3, false, {90, 460}, {850, 460}, false, 0, 10, 7, 7},
      {"Crown of Night", "night", 4, false, {70, 460}, {870, 460}, false, 0, 10, 9, 9},
  };
  // Fatal on a mismatch, because the loop indexes five rows in both the table and the cases.
  ASSERT_EQ(BuiltinArenas.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    const ArenaDef& d = BuiltinArenas[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.bg, c.bg);
    EXPECT_EQ(d.theme, c.theme);
    EXPECT_EQ(d.wrapY, c.wrapY);
    EXPECT_EQ(d.p1, c.p1);
    EXPECT_EQ(d.p2, c.p2);
    EXPECT_EQ(d.p3.has_value(), c.hasP3);
    EXPECT_EQ(d.p4.has_value(), c.hasP3);
    EXPECT_EQ(d.pits.size(), c.pits);
    EXPECT_EQ(d.platforms.size(), c.platforms);
    // Stops here on another count, since the next lines index both waves.
    ASSERT_EQ(d.waves.size(), 2u);
    EXPECT_EQ(d.waves[0].size(), c.wave1);
    EXPECT_EQ(d.waves[1].size(), c.wave2);
    // Compares addresses, so floor() must return the table's own element and not an equal copy.
    EXPECT_EQ(&BuiltinArenas.floor(static_cast<int>(i) + 1), &d);
  }
}

TEST(BuiltinArenas, MaterialsThemesAndKinds) {
  for (const ArenaDef& d : BuiltinArenas) {
    SCOPED_TRACE(d.name);
    for (const PlatformDef& p : d.platforms) {
      EXPECT_EQ(p.theme, d.theme);
      EXPECT_EQ(p.oneWay, p.kind != "brick") << p.kind;
      EXPECT_TRUE(p.kind == "brick" || p.kind == "wood" || p.kind == "ice") << p.kind;
      EXPECT_FALSE(p.trap.has_value());
    }
    for (const Wave& w : d.waves) {
      for (const WaveSpawn& s : w) EXPECT_TRUE(isEnemyKind(s.kind)) << s.kind;
    }
  }
  // A few pieces that the counts alone would not catch.
  const ArenaDef& vault = BuiltinArenas[0];
  EXPECT_EQ(vault.platforms[0], makePlatform(468, 200, 24, 160, false, 2, "brick"));
  EXPECT_EQ(vault.platforms[10], makePlatform(-80, 528, 192, 16, false, 2, "brick"));
  EXPECT_EQ(vault.pits[2], (PitDef{448, 528, 32, 16}));
  const ArenaDef& crypt = BuiltinArenas[2];
  EXPECT_EQ(crypt.platforms[0].kind, "ice");
  EXPECT_EQ(crypt.platforms[11], makePlatform(292, 390, 148, 16, true, 0, "wood"));
  EXPECT_EQ(crypt.waves[1].back().kind, "slime");
  EXPECT_EQ(BuiltinArenas[3].waves[1][0].kind, "rival");
}

// Every piece has a twin mirrored about x = 480 (or is its own twin, centred on the line).
template <class T>
void expectMirrored(const std::vector<T>& pieces, const std::string& what) {
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const T& a = pieces[i];
    bool found = false;
    for (std::size_t j = 0; j < pieces.size() && !found; ++j) {
      const T& b = pieces[j];
      // A piece from x to x + w mirrors to one starting at 960 - x - w. The vault pit at 448, 32
      // wide, therefore needs a twin at 480.
      if (b.x == 960 - a.x - a.w && b.y == a.y && b.w == a.w && b.h == a.h) {
        // Lets one template serve pieces with and without a material: the check is compiled only
        // where T has a kind. On a mismatch the search goes on to the next candidate.
        if constexpr (requires { a.kind; }) {
          if (a.kind != b.kind) continue;
        }
        found = true;
      }
    }
    EXPECT_TRUE(found) << what << " piece " << i << " at x " << a.x;
  }
}

TEST(BuiltinArenas, AreMirrorImages) {
  for (const ArenaDef& d : BuiltinArenas) {
    expectMirrored(d.platforms, d.name);
    expectMirrored(d.pits, d.name);
    // Spawn points are close to, not exactly, mirrored.
    EXPECT_LE(std::abs(d.p2.x - (960 - 22 - d.p1.x)), 4) << d.name;
    EXPECT_EQ(d.p1.y, d.p2.y) << d.name;
  }
}

TEST(BuiltinArenas, FreshRecordsAreIndependent) {
  // Each call must build a new record, so emptying this one changes neither a later call nor the
  // table.
  ArenaDef vault = crystalVaultDef();
  vault.platforms.clear();
  vault.name = "Changed";
  EXPECT_EQ(crystalVaultDef().platforms.size(), 14u);
  EXPECT_EQ(BuiltinArenas[0].name, "Crystal Vault");
  EXPECT_EQ(crystalVaultDef(), BuiltinArenas[0]);
  EXPECT_EQ(rimeCryptDef(), BuiltinArenas[2]);
}

TEST(SpawnPoint, SlotsAndDerivedPoints) {
  struct Case {
    std::size_t arena;
    int slot;
    SpawnPoint want;
  };
  // Slots 0 and 1 are p1 and p2. Without p3 and p4, slot 2 lies 140 right of p1 and slot 3 lies
  // 140 left of p2, both 80 higher: in arena 1, 80 + 140 = 220 and 460 - 80 = 380. The slots
  // outside 0 to 3 tried here, 7 and -1, fall back to p1.
  const Case cases[] = {
      {1, 2, {220, 380}}, {1, 3, {720, 380}}, {3, 2, {230, 380}}, {3, 3, {710, 380}},
      {4, 2, {210, 380}}, {4, 3, {730, 380}}, {0, 2, {200, 64}},  {0, 3, {738, 64}},
      {2, 0, {86, 292}},  {2, 1, {848, 292}}, {1, 7, {80, 460}},  {0, -1, {60, 460}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spawnPoint(BuiltinArenas[c.arena], c.slot), c.want) << c.arena << "/" << c.slot;
  }
  // The derived points are limited to the arena's inner margin.
  ArenaDef edge;
  // Slot 2 would be at 850 + 140 = 990 and 60 - 80 = -20, which become 900 and 40. Slot 3 would be
  // at 100 - 140 = -40, which becomes 40.
  edge.p1 = {850, 60};
  edge.p2 = {100, 30};
  EXPECT_EQ(spawnPoint(edge, 2), (SpawnPoint{900, 40}));
  EXPECT_EQ(spawnPoint(edge, 3), (SpawnPoint{40, 40}));
}

TEST(ArenaInPlay, CustomThenFloorThenCrystalVault) {
  ArenaDef custom = rimeCryptDef();
  custom.name = "Mine";
  // A custom arena wins over mode and floor, and comes back as the same object, so it must outlive
  // the returned reference.
  EXPECT_EQ(&arenaInPlay(&custom, "ascent", 4), &custom);
  EXPECT_EQ(&arenaInPlay(&custom, "duel-local", 1), &custom);
  struct Case {
    const char* mode;
    int floor;
    const char* want;
  };
  // The floor counts only in ascent and is held to the table, so 0 gives the first arena and 9 the
  // last. Duels without a custom arena ignore it.
  const Case cases[] = {
      {"ascent", 0, "Crystal Vault"},      {"ascent", 1, "Crystal Vault"},
      {"ascent", 4, "Storm Keep"},         {"ascent", 9, "Crown of Night"},
      {"duel-local", 4, "Crystal Vault"},  {"duel-ai", 3, "Crystal Vault"},
      {"duel-online", 5, "Crystal Vault"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arenaInPlay(nullptr, c.mode, c.floor).name, c.want) << c.mode << c.floor;
  }
  // A respawn in a duel on another arena uses that arena's points.
  const ArenaDef storm = BuiltinArenas[3];
  EXPECT_EQ(spawnPoint(arenaInPlay(&storm, "duel-local", 1), 1), (SpawnPoint{850, 460}));
}

TEST(ArenaTheme, RowOfTheThemeModuloFive) {
  ArenaDef d;
  EXPECT_EQ(&arenaTheme(d), &FloorThemes[0]); // no theme given: row 0
  d.theme = 7;
  EXPECT_EQ(&arenaTheme(d), &FloorThemes[2]);
}

TEST(MakePlatform, DefaultsTheMaterial) {
  const PlatformDef ledge = makePlatform(1, 2, 3);
  EXPECT_EQ(ledge.h, 18);
  EXPECT_TRUE(ledge.oneWay);
  EXPECT_EQ(ledge.kind, "wood");
  // With no material given, the one-way flag picks it; the next line shows that a given one wins.
  EXPECT_EQ(makePlatform(1, 2, 3, 4, false).kind, "brick");
  EXPECT_EQ(makePlatform(1, 2, 3, 4, true, 3, "ice").kind, "ice");
  EXPECT_FALSE(ledge.trap.has_value());
}

} // namespace
} // namespace belvane
