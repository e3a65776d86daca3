// Map ids: the picker lists of both mode kinds, Shuffle, resolution and floor numbers.
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/map_ids.hpp"
#include "game/model/map_library.hpp"
#include "game/model/memory_storage.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Checks how map ids turn into picker lists, random draws, arena definitions and floor numbers.
// The fixture saves two maps before each of its tests, m1 at time 100 and m2 at time 200, so these
// tests share one known library and expect m2 ahead of m1. List tests compare whole lists in
// order, the shuffle test feeds chosen draws, and the resolve tests go from an id to an arena or
// to nothing. The plain tests at the end need no storage.
class MapIds : public ::testing::Test {
protected:
  void SetUp() override {
    ArenaDef a = blankArena();
    a.name = "Older";
    // The entry's own time stays empty because the last argument is the time that gets stored.
    saveMap(storage, {"m1", "Older", std::nullopt, arenaToJson(a)}, 100);
    ArenaDef b = rimeCryptDef();
    b.name = "Newer";
    saveMap(storage, {"m2", "Newer", std::nullopt, arenaToJson(b)}, 200);
  }
  MemoryStorage storage;
};

TEST_F(MapIds, PickerListForTheClimb) {
  const std::vector<MapChoice> want = {
      {"tour", "The climb", "start", "Five arenas. Clear every wave."},
      {"random", "Shuffle", "start", "A random official floor."},
      {"floor-1", "Crystal Vault", "official", "Official floor"},
      {"floor-2", "Moss Spire", "official", "Official floor"},
      {"floor-3", "Rime Crypt", "official", "Pits wrap you back in"},
      {"floor-4", "Storm Keep", "official", "Official floor"},
      {"floor-5", "Crown of Night", "official", "Official floor"},
      {"m2", "Newer", "yours", "Your design"},
      {"m1", "Older", "yours", "Your design"},
  };
  EXPECT_EQ(mapChoices(storage, "ascent"), want);
}

TEST_F(MapIds, PickerListForDuelsLeavesOutFloorOne) {
  const std::vector<MapChoice> want = {
      {"duel", "Crystal", "start", "The vault. Default arena."},
      {"random", "Shuffle", "start", "A random arena."},
      {"floor-2", "Moss Spire", "official", "Official floor"},
      {"floor-3", "Rime Crypt", "official", "Pits wrap you back in"},
      {"floor-4", "Storm Keep", "official", "Official floor"},
      {"floor-5", "Crown of Night", "official", "Official floor"},
      {"m2", "Newer", "yours", "Your design"},
      {"m1", "Older", "yours", "Your design"},
  };
  EXPECT_EQ(mapChoices(storage, "duel"), want);
  // Without stored maps only the fixed choices remain: duel, random and floors 2 to 5, six in all.
  MemoryStorage empty;
  EXPECT_EQ(mapChoices(empty, "duel").size(), 6u);
}

TEST_F(MapIds, ShuffleDrawsEveryCandidateWithEqualChance) {
  struct Case {
    const char* kind;
    std::vector<std::string> want; // in candidate order
  };
  // The duel pool is not its picker list: floor-1 can be drawn although the picker omits it, and
  // duel itself is a candidate. Neither pool holds random or tour.
  const Case cases[] = {
      {"ascent", {"floor-1", "floor-2", "floor-3", "floor-4", "floor-5", "m2", "m1"}},
      {"duel", {"floor-1", "floor-2", "floor-3", "floor-4", "floor-5", "duel", "m2", "m1"}},
  };
  for (const Case& c : cases) {
    const double n = static_cast<double>(c.want.size());
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      // Aim at the middle of slot i so that rounding cannot tip the draw into a neighbour: with n
      // = 7 and i = 2 the draw is 2.5 / 7, about 0.357, and times 7 that falls in slot 2.
      const double draw = (static_cast<double>(i) + 0.5) / n;
      EXPECT_EQ(randomMapId(storage, c.kind, [&] { return draw; }), c.want[i]) << c.kind << i;
    }
    // A draw just under 1 must give the last candidate and not an index past the end: with 8
    // candidates it scales to 7.9999999992, so index 7.
    EXPECT_EQ(randomMapId(storage, c.kind, [] { return 0.9999999999; }), c.want.back());
  }
}

TEST_F(MapIds, Resolve) {
  struct Case {
    const char* id;
    const char* want; // arena name, or nullptr for none
  };
  // tour, duel and random are valid picker ids yet resolve to no arena, so callers must handle an
  // empty result for them too. The twenty-digit floor number exceeds 64 bits and must not wrap
  // round to a real floor.
  const Case cases[] = {
      {"tour", nullptr},
      {"duel", nullptr},
      {"random", nullptr},
      {"", nullptr},
      {"crystal", "Crystal Vault"},
      {"crypt", "Rime Crypt"},
      {"blank", "Untitled"},
      {"floor-1", "Crystal Vault"},
      {"floor-4", "Storm Keep"},
      {"floor-9", nullptr},
      {"floor-0", nullptr},
      {"floor-", nullptr},
      {"floor-99999999999999999999", nullptr},
      {"m2", "Newer"},
      {"m1", "Older"},
      {"m404", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<ArenaDef> d = resolveMap(storage, c.id);
    EXPECT_EQ(d.has_value(), c.want != nullptr) << c.id;
    if (d && c.want) {
      EXPECT_EQ(d->name, c.want) << c.id;
    }
  }
  deleteMap(storage, "m1");
  EXPECT_FALSE(resolveMap(storage, "m1"));
}

TEST_F(MapIds, StoredMapsAreNormalisedOrRefused) {
  // This replaces the fixture's whole library without going through saveMap, so the definitions
  // reach resolveMap exactly as written here.
  storage.entries["belvane-maps"] = R"({"version": 1, "maps": [
    {"id": "mraw", "name": "Raw", "updated": 1, "def": {"platforms": [{"x": 0, "y": 0, "w": 1, "h": 1}]}},
    {"id": "mbad", "name": "Bad", "updated": 2, "def": {"platforms": [{"x": "left", "y": 0, "w": 1, "h": 1}]}},
    {"id": "mnodef", "name": "None", "updated": 3}
  ]})";
  const std::optional<ArenaDef> raw = resolveMap(storage, "mraw");
  ASSERT_TRUE(raw);
  // The stored width of 1 comes back as 12, and a definition without waves gains one.
  EXPECT_EQ(raw->platforms[0].w, 12);
  EXPECT_EQ(raw->waves.size(), 1u);
  EXPECT_FALSE(resolveMap(storage, "mbad"));
  EXPECT_FALSE(resolveMap(storage, "mnodef"));
}

TEST(MapIdsPlain, FloorsAndDefaults) {
  struct Case {
    const char* id;
    int floor;
  };
  // Every id here yields a floor, unlike in resolveMap: floor-9 names no arena there but counts as
  // floor 5 here. Numbers too high end at 5; zero, missing digits, trailing text and other kinds
  // of id give 1.
  const Case cases[] = {{"floor-1", 1},  {"floor-4", 4}, {"floor-9", 5},
                        {"floor-0", 1},  {"floor-", 1},  {"tour", 1},
                        {"floor-2x", 1}, {"m123", 1},    {"floor-99999999999999999999", 5}};
  for (const Case& c : cases) EXPECT_EQ(floorOfMapId(c.id), c.floor) << c.id;
  EXPECT_EQ(defaultMapId("ascent"), "tour");
  EXPECT_EQ(defaultMapId("duel"), "duel");
  EXPECT_EQ(modeKind("ascent"), "ascent");
  EXPECT_EQ(modeKind("duel-online"), "duel");
}

TEST(Templates, StartingArenasInOrder) {
  const std::vector<ArenaTemplate> list = templateArenas();
  std::vector<std::string> got;
  for (const ArenaTemplate& t : list) got.push_back(t.id + "=" + t.name);
  EXPECT_EQ(
      got, (std::vector<std::string>{"crystal=Crystal Vault", "blank=Blank arena",
                                     "crypt=Rime Crypt", "floor-2=Moss Spire", "floor-3=Rime Crypt",
                                     "floor-4=Storm Keep", "floor-5=Crown of Night"}));
  EXPECT_EQ(list[1].def, blankArena());
  // BuiltinArenas is indexed from 0, so floor-2 is element 1.
  EXPECT_EQ(list[3].def, BuiltinArenas[1]);
}

TEST(Templates, BlankArena) {
  const ArenaDef d = blankArena();
  EXPECT_EQ(d.name, "Untitled");
  EXPECT_TRUE(d.wrapY);
  ASSERT_EQ(d.platforms.size(), 3u);
  EXPECT_EQ(d.platforms[1], makePlatform(800, 522, 160, 18, false, 0, "brick"));
  EXPECT_EQ(d.platforms[2], makePlatform(380, 360, 200, 16, true, 0, "wood"));
  EXPECT_EQ(d.p4, (SpawnPoint{700, 300}));
  // The arena starts with one default wave, not with an empty list.
  EXPECT_EQ(d.waves, (std::vector<Wave>{Wave{}}));
  // A blank arena is already normal.
  EXPECT_EQ(normalizeArena(arenaToJson(d)), d);
}

} // namespace
} // namespace belvane
