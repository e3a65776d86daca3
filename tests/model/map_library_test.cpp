// The stored map library: reading damaged storage, saving in place, deleting, ordering, ids.
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/map_library.hpp"
#include "game/model/memory_storage.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Exercises the map library as JSON text under one storage key: saving, listing, deleting and
// reading back. The tests plant text in an in-memory storage or build it with saveMap, then look
// at the stored array, which keeps its order, and at listMaps, which sorts by time with the newest
// first. Text that cannot be read is moved to a side key before the first write over it, and the
// write is refused when no side key is free. New ids are checked last, with fixed times and draws.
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
  // Some of these are valid JSON, but none has an array under maps at the top level, and that is
  // enough to read as an empty library.
  const char* texts[] = {"not json", "[1,2,3]", R"({"maps": {}})", R"({"version": 1})", "null"};
  for (const char* text : texts) {
    MemoryStorage s;
    s.entries["belvane-maps"] = text;
    const MapLibrary lib = readLibrary(s);
    EXPECT_EQ(lib.version, 1);
    // The array check is needed because an empty object or a null would also report empty().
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
  EXPECT_TRUE(saveMap(s, changed, 4000).stored);
  const MapEntry stored = listMaps(s).front();
  EXPECT_EQ(stored.updated, 4000);
  EXPECT_EQ(stored.name, "A2");
  const MapLibrary lib = readLibrary(s);
  ASSERT_EQ(lib.maps.size(), 3u);
  EXPECT_EQ(lib.maps[0]["id"], "ma"); // stored in its old place
  EXPECT_EQ(lib.maps[0]["name"], "A2");
  // Time order and stored order now differ: ma at 4000 leads mc at 3000 and mb at 2000, while the
  // array still runs ma, mb, mc.
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"ma", "mc", "mb"}));
}

TEST(MapLibrary, DeleteWritesBackEvenWhenNothingMatches) {
  MemoryStorage s;
  saveMap(s, entry("ma", "A"), 1);
  saveMap(s, entry("mb", "B"), 2);
  const std::string before = s.entries["belvane-maps"];
  // The write count is needed because unchanged text alone could not show whether deleteMap wrote
  // it back.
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
  // Equal times keep their stored order. A missing time and the text "99" both rank below 10, so a
  // time given as text does not count as a number. The bare string and the object without an id
  // are not listed.
  EXPECT_EQ(ids(listMaps(s)),
            (std::vector<std::string>{"m-tie1", "m-tie2", "m-old", "m-none", "m-text"}));
  saveMap(s, entry("m-new", "New"), 60);
  const MapLibrary lib = readLibrary(s);
  // Seven entries were stored and one is added: a save carries along the two that listMaps skips,
  // at their old indexes 2 and 3.
  ASSERT_EQ(lib.maps.size(), 8u);
  EXPECT_EQ(lib.maps[2], "junk");
  EXPECT_EQ(lib.maps[3], (Json{{"name", "no id"}}));
}

TEST(MapLibrary, WriteFailuresAreReported) {
  MemoryStorage s;
  EXPECT_TRUE(saveMap(s, entry("ma", "A"), 1).stored);
  s.failWrites = true;
  EXPECT_FALSE(saveMap(s, entry("mb", "B"), 2).stored);
  EXPECT_FALSE(deleteMap(s, "ma").stored);
  // Neither failed write left a trace: mb was not added and ma was not removed.
  EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"ma"}));
}

// Whatever damaged text sits under the library's key, saving a map never loses it: the text is
// moved aside first, once, and the new library holds the new map.
TEST(MapLibrary, UnreadableTextIsKeptAsideBeforeTheFirstWriteOverIt) {
  // This is well-formed JSON, but 200 levels go past the 128 that parseJson accepts, so the
  // library holding it counts as unreadable.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // Valid JSON of the wrong shape is set aside just like broken text. The last text fails because
  // of its trailing x, since parseJson reads 1e400 itself as the largest double.
  const std::string texts[] = {
      R"({"version":1,"maps":[{"id":"m1","name":"One","updated":5,"def":{)", // truncated
      "null",
      "[]",
      R"({"maps": 5})",
      R"({"version": 2})",
      R"({"maps":)" + deep + "}",
      R"({"maps":[{"id":"m1","name":"Big","updated":1e400}]})" + std::string("x"),
  };
  for (const std::string& text : texts) {
    MemoryStorage s;
    s.entries["belvane-maps"] = text;
    const LibraryWrite write = saveMap(s, entry("m2", "Two"), 10);
    EXPECT_TRUE(write.stored && write.setAside) << text.substr(0, 40);
    EXPECT_EQ(s.entries["belvane-maps.unreadable"], text);
    EXPECT_EQ(ids(listMaps(s)), (std::vector<std::string>{"m2"}));
    // The library reads again: the next change sets nothing aside.
    EXPECT_FALSE(deleteMap(s, "m2").setAside);
    EXPECT_EQ(s.entries["belvane-maps.unreadable"], text);
  }
}

TEST(MapLibrary, ASecondUnreadableTextGoesToTheNextSideKey) {
  MemoryStorage s;
  s.entries["belvane-maps.unreadable"] = "first damage";
  s.entries["belvane-maps"] = "second damage";
  EXPECT_TRUE(saveMap(s, entry("m1", "One"), 1).setAside);
  EXPECT_EQ(s.entries["belvane-maps.unreadable"], "first damage");
  EXPECT_EQ(s.entries["belvane-maps.unreadable.2"], "second damage");
  // Where no side key takes the text, the library is not written over.
  MemoryStorage full;
  full.entries["belvane-maps"] = "damage";
  // Occupy the bare side key for n = 1 and then .2 up to .9, which leaves the save nowhere to move
  // the damaged text.
  for (int n = 1; n <= 9; ++n) {
    full.entries[n == 1 ? std::string("belvane-maps.unreadable")
                        : "belvane-maps.unreadable." + std::to_string(n)] = "older";
  }
  EXPECT_FALSE(saveMap(full, entry("m1", "One"), 1).stored);
  EXPECT_EQ(full.entries["belvane-maps"], "damage");
}

TEST(NewMapId, TimeInBase36ThenFourRandomCharacters) {
  struct Case {
    double now;
    double draw;
    std::string want;
  };
  // Each draw is scaled to 36 and cut to a digit: 0.5 gives 18, written i, and 0.1 gives 3.6, so
  // 3. Time 36 is 10 in base 36, hence m, 10, iiii.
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
  // The draws are 0, 0.25, 0.5 and 0.75, which give 0, 9, 18 and 27, written 0, 9, i and r after
  // the time digit 1.
  EXPECT_EQ(newMapId(1, [&] { return (next += 0.25) - 0.25; }), "m109ir");
}

} // namespace
} // namespace belvane
