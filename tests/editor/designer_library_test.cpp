// The designer's save, delete and open steps against the map library.
#include "game/editor/designer_library.hpp"
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/map_library.hpp"
#include "game/model/memory_storage.hpp"
#include "game/sim/seeded_random.hpp"
#include "tests/model/printers.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace belvane {
namespace {

// Each test gets its own empty storage, new editor and generator with a fixed seed, so the random
// numbers repeat from run to run. random captures this, which ties it to the fixture object.
struct LibraryFixture : ::testing::Test {
  MemoryStorage storage;
  SeededRandom rng{5};
  RandomSource random = [this] { return rng(); };
  LevelEditor ed;

  // Passes the time in by hand, so tests decide which map is newer. Returns the stored map's id,
  // or an empty string when the write failed.
  std::string save(std::string_view name, double now) {
    return saveDesign(ed, storage, name, now, random);
  }
};

TEST_F(LibraryFixture, SavingANewArenaTwiceStoresOneMap) {
  ed.setName("Towers");
  const std::string first = save("Towers", 1000);
  EXPECT_EQ(ed.id, first);
  EXPECT_EQ(first[0], 'm');
  EXPECT_FALSE(ed.dirty);
  ed.toggleWrap();
  // The editor kept the id of the first save, so this one replaces that entry; only its time and
  // arena change.
  EXPECT_EQ(save("Towers", 2000), first);
  const std::vector<MapEntry> maps = listMaps(storage);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].name, "Towers");
  EXPECT_EQ(maps[0].updated, 2000);
  // The stored definition is compared after normalizing, the form in which it can be set against
  // the editor's export.
  EXPECT_EQ(normalizeArena(maps[0].def), ed.exportArena());
  EXPECT_FALSE(normalizeArena(maps[0].def)->wrapY);
}

TEST_F(LibraryFixture, AFailedSaveKeepsTheArenaUnsavedAndSaysSo) {
  ed.toggleWrap();
  ASSERT_TRUE(ed.dirty);
  storage.failWrites = true;
  // A failed save must leave dirty set, or the editor would treat the lost work as stored. The
  // later save, with writes working again, clears it.
  EXPECT_EQ(save("Lost", 1000), "");
  EXPECT_TRUE(ed.dirty);
  EXPECT_EQ(ed.status, NotSavedNote);
  EXPECT_TRUE(listMaps(storage).empty());
  storage.failWrites = false;
  const std::string id = save("Lost", 2000);
  EXPECT_FALSE(id.empty());
  EXPECT_FALSE(ed.dirty);
}

TEST_F(LibraryFixture, SavingOverADamagedLibraryKeepsItAsideAndSaysSo) {
  // The JSON breaks off inside the first map, so the library cannot be parsed. The save must move
  // this text unchanged to the second key before it writes a library holding just the new map.
  storage.entries["belvane-maps"] = R"({"version":1,"maps":[{"id":"m1","name":"One")";
  const std::string id = save("Two", 1000);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(ed.status, SetAsideNote);
  EXPECT_EQ(storage.entries["belvane-maps.unreadable"],
            R"({"version":1,"maps":[{"id":"m1","name":"One")");
  ASSERT_EQ(listMaps(storage).size(), 1u);
}

TEST_F(LibraryFixture, ATemplateSavesAsANewMapBesideTheOld) {
  const std::string first = save("Mine", 1000);
  // Opening a template clears the editor's id; with the old id still set, the next save would
  // overwrite "Mine".
  ASSERT_TRUE(openTemplate(ed, "crypt"));
  EXPECT_FALSE(ed.id) << "a template starts a new, unsaved map";
  EXPECT_EQ(ed.def.name, "Rime Crypt");
  const std::string second = save(ed.def.name, 2000);
  EXPECT_NE(second, first);
  const std::vector<MapEntry> maps = listMaps(storage);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0].id, second) << "newest first";
  EXPECT_FALSE(openTemplate(ed, "nothing"));
}

TEST_F(LibraryFixture, DeletingTheOpenMapMakesTheNextSaveANewMap) {
  const std::string first = save("Keep", 1000);
  // Deleting the open map also clears the editor's id, so the save below gets a new id and does
  // not bring back the deleted one.
  deleteDesign(ed, storage, first);
  EXPECT_FALSE(ed.id);
  EXPECT_TRUE(listMaps(storage).empty());
  const std::string again = save("Keep", 2000);
  EXPECT_NE(again, first);
  EXPECT_EQ(listMaps(storage).size(), 1u);
  // Deleting another map leaves the editor's id alone.
  deleteDesign(ed, storage, "m-other");
  EXPECT_EQ(ed.id, again);
}

// Trimming comes before the cut to 28 characters: in the last case the leading newline and space
// do not use up any of the 28.
TEST_F(LibraryFixture, TheNameFieldIsTrimmedOrUntitled) {
  const std::pair<const char*, const char*> cases[] = {
      {"   ", "Untitled"},
      {"", "Untitled"},
      {"  Spire \t", "Spire"},
      {"\n A name well beyond twenty-eight characters ", "A name well beyond twenty-ei"},
  };
  for (const auto& [field, stored] : cases) {
    LevelEditor fresh;
    // Copying a new editor over ed drops the id of the previous case, so each case adds a map
    // instead of renaming one.
    ed = fresh;
    const std::string id = save(field, 5000);
    EXPECT_EQ(ed.def.name, stored) << field;
    const std::vector<MapEntry> maps = listMaps(storage);
    // Looked up by id because the maps of earlier cases stay in the library, and two of them are
    // called "Untitled".
    const auto entry =
        std::find_if(maps.begin(), maps.end(), [&](const MapEntry& m) { return m.id == id; });
    ASSERT_NE(entry, maps.end()) << field << ": not stored";
    EXPECT_EQ(entry->name, stored) << field;
  }
}

TEST_F(LibraryFixture, OpeningAStoredMapLoadsItUnderItsId) {
  ed.def.pits = {{40, 40, 64, 24}};
  const std::string id = save("Pitfall", 1000);
  LevelEditor other;
  ASSERT_TRUE(openStoredMap(other, storage, id));
  EXPECT_EQ(other.id, id);
  EXPECT_EQ(other.def, ed.exportArena());
  EXPECT_EQ(other.status, "Loaded Pitfall");
  EXPECT_FALSE(openStoredMap(other, storage, "m-missing"));
  // A stored entry whose arena cannot be read leaves the editor as it was.
  storage.entries[std::string(MapsKey)] =
      R"({"version":1,"maps":[{"id":"mbad","name":"Bad","updated":1,"def":{"platforms":7}}]})";
  // The JSON itself is well formed, but platforms is a number where the arena needs a list. The
  // open must fail before it touches the editor, so the id from the earlier load is still there.
  EXPECT_FALSE(openStoredMap(other, storage, "mbad"));
  EXPECT_EQ(other.id, id);
}

} // namespace
} // namespace belvane
