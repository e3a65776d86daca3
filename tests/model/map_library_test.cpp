// The stored map library: reading damaged storage, saving in place, deleting, ordering, ids.
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/map_library.hpp"
#include "game/model/memory_storage.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

MapEntry entry(const std::string& id, const std::string& name) {
  ArenaDef def = blankArena();
  def.name = name;
  return {id, name, std::nullopt, arenaToJson(def)};
}

std::vector<std::string> ids(const std::vector<MapEntry>& list) {
  std::vector<std::string> out;
  for (const MapEntry& e : list) out.push_back(e.id);
  return out;
}

TEST(MapLibrary, UnreadableStorageReadsAsEmpty) {
  const char* texts[] = {"not json", "[1,2,3]", R"({"maps": {}})", R"({"version": 1})", "null"};
  for (const char* text : texts) {
    MemoryStorage s;
    s.entries["belvane-maps"] = text;
    const MapLibrary lib = readLibrary(s);
    EXPECT_EQ(lib.version, 1);
    EXPECT_TRUE(lib.maps.is_array() && lib.maps.empty()) << text;
  }
  MemoryStorage off;
  off.failReads = true;
  EXPECT_TRUE(readLibrary(off).maps.empty());
  MemoryStorage none;
  EXPECT_TRUE(listMaps(none).empty());
}

TEST(MapLibrary, SaveAfterACorruptLibraryHoldsOnlyTheNewMap) {
  MemoryStorage s;
  s.entries["belvane-maps"] = "{broken";
  saveMap(s, entry("m1", "One"), 100);
  const Json stored = parseJson(s.entries["belvane-maps"]);
  EXPECT_EQ(stored["version"], 1);
  ASSERT_EQ(stored["maps"].size(), 1u);
  EXPECT_EQ(stored["maps"][0]["id"], "m1");
  EXPECT_EQ(stored["maps"][0]["updated"], 100);
}

TEST(MapLibrary, SavingAnExistingIdReplacesItInPlaceAndListsItFirst) {
  MemoryStorage s;
  saveMap(s, entry("ma", "A"), 1000);
  saveMap(s, entry("mb", "B"), 2000);
  saveMap(s, entry("mc", "C"), 3000);
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"mc", "mb", "ma"}));
  MapEntry changed = entry("ma", "A2");
  changed.updated = 5; // the caller's time is replaced
  const MapEntry stored = saveMap(s, changed, 4000);
  EXPECT_EQ(stored.updated, 4000);
  EXPECT_EQ(stored.name, "A2");
  const MapLibrary lib = readLibrary(s);
  ASSERT_EQ(lib.maps.size(), 3u);
  EXPECT_EQ(lib.maps[0]["id"], "ma"); // stored in its old place
  EXPECT_EQ(lib.maps[0]["name"], "A2");
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"ma", "mc", "mb"}));
}

TEST(MapLibrary, DeleteWritesBackEvenWhenNothingMatches) {
  MemoryStorage s;
  saveMap(s, entry("ma", "A"), 1);
  saveMap(s, entry("mb", "B"), 2);
  const std::string before = s.entries["belvane-maps"];
  const int writes = s.writeCount;
  deleteMap(s, "zz");
  EXPECT_EQ(s.writeCount, writes + 1);
  EXPECT_EQ(s.entries["belvane-maps"], before);
  deleteMap(s, "ma");
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"mb"}));
}

TEST(MapLibrary, KeepsEntriesItCannotReadAndOrdersTheRest) {
  MemoryStorage s;
  s.entries["belvane-maps"] = R"({"version": 1, "maps": [
    {"id": "m-old", "name": "Old", "updated": 10, "def": {}},
    {"id": "m-none", "name": "No time", "def": {}},
    "junk", {"name": "no id"},
    {"id": "m-tie1", "name": "Tie 1", "updated": 50, "def": {}},
    {"id": "m-tie2", "name": "Tie 2", "updated": 50, "def": {}},
    {"id": "m-text", "name": "Text time", "updated": "99", "def": {}}
  ]})";
  EXPECT_EQ(ids(listMaps(s)),
            (std::vector<std::string>{"m-tie1", "m-tie2", "m-old", "m-none", "m-text"}));
  saveMap(s, entry("m-new", "New"), 60);
  const MapLibrary lib = readLibrary(s);
  ASSERT_EQ(lib.maps.size(), 8u);
  EXPECT_EQ(lib.maps[2], "junk");
  EXPECT_EQ(lib.maps[3], (Json{{"name", "no id"}}));
}

TEST(MapLibrary, WriteFailuresAreSilent) {
  MemoryStorage s;
  saveMap(s, entry("ma", "A"), 1);
  s.failWrites = true;
  const MapEntry e = saveMap(s, entry("mb", "B"), 2);
  EXPECT_EQ(e.id, "mb");
  deleteMap(s, "ma");
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"ma"}));
}

TEST(NewMapId, TimeInBase36ThenFourRandomCharacters) {
  struct Case {
    double now;
    double draw;
    std::string want;
  };
  const Case cases[] = {
      {0, 0, "m00000"},
      {35, 0.999999, "mzzzzz"},
      {36, 0.5, "m10iiii"},
      {1700000000000, 0.1, "mloyw3v283333"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(newMapId(c.now, [&] { return c.draw; }), c.want) << c.now;
  }
  // Draws are taken in order, one per character.
  double next = 0;
  EXPECT_EQ(newMapId(1, [&] { return (next += 0.25) - 0.25; }), "m109ir");
}

} // namespace
} // namespace belvane
