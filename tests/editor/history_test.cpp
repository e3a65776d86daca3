// No work lost: every kind of edit, loads and arena replacements included, is undone by one Undo
// to exactly the arena (and library id) before it; arena text from a file or a link is read as
// a paste is, each with its own words; a deleted map can be put back in its place.
#include "game/editor/designer_library.hpp"
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/map_library.hpp"
#include "game/model/memory_storage.hpp"
#include "game/sim/seeded_random.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/model/printers.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

using test::EditorDriver;

// Returns a copy, so a test can change the def and leave the template as it was. An id that no
// template has gives a default ArenaDef and does not fail here.
ArenaDef templateArena(std::string_view id) {
  for (const ArenaTemplate& t : templateArenas()) {
    if (t.id == id) return t.def;
  }
  return {};
}

// A saved arena with a bit of everything, open under its id, nothing selected.
void openBusyArena(EditorDriver& d, MemoryStorage& storage) {
  ArenaDef def = templateArena("crystal");
  def.name = "Vault copy";
  def.platforms[1].trap = "crack";
  // The entry repeats the changed name and carries the arena as JSON, since the map is opened
  // through storage below and not handed to the editor directly.
  MapEntry entry{"m-vault", def.name, 1000, arenaToJson(def)};
  saveMap(storage, entry, 1000);
  // A failed ASSERT leaves this helper but not the test that called it, so the caller would carry
  // on with whatever arena the editor held.
  ASSERT_TRUE(openStoredMap(d.ed, storage, "m-vault"));
  // Drops any step recorded while opening, so the caller can demand a history of exactly one step
  // after its own edit.
  d.ed.undo.clear();
}

TEST(EditorHistory, EveryKindOfEditIsUndoneToTheExactArenaAndId) {
  struct Case {
    const char* name;
    // Storage is passed in as well because one of the edits saves a second map and opens it; the
    // others ignore it.
    std::function<void(EditorDriver&, MemoryStorage&)> edit;
  };
  const Case cases[] = {
      {"move",
       [](EditorDriver& d, MemoryStorage&) {
         d.tool("select");
         d.drag(250, 118, 300, 150);
       }},
      {"resize",
       [](EditorDriver& d, MemoryStorage&) {
         d.tool("select");
         d.click(250, 118);
         // The ledge is the box (180, 110, 140, 16), so x 320 is its right edge: with the piece
         // already selected, this press takes the east handle and the drag resizes it. The move
         // case above presses at 250, inside the box.
         d.drag(320, 118, 400, 118);
       }},
      {"material",
       [](EditorDriver& d, MemoryStorage&) {
         d.tool("select");
         d.click(250, 118);
         d.ed.setPlatKind("ice");
       }},
      {"trap",
       [](EditorDriver& d, MemoryStorage&) {
         d.tool("select");
         d.click(250, 118);
         d.ed.setTrap("nova");
       }},
      {"fill floor", [](EditorDriver& d, MemoryStorage&) { d.ed.fillFloor(); }},
      {"flip", [](EditorDriver& d, MemoryStorage&) { d.ed.mirrorX(); }},
      {"load a template", [](EditorDriver& d, MemoryStorage&) { openTemplate(d.ed, "crypt"); }},
      {"load another saved map",
       [](EditorDriver& d, MemoryStorage& storage) {
         // The second map is saved within the edit, so opening it changes the arena and the id
         // together, from m-vault to m-other, and one undo has to bring both back.
         saveMap(storage, {"m-other", "Other", 5, arenaToJson(blankArena())}, 5);
         openStoredMap(d.ed, storage, "m-other");
       }},
      {"paste",
       [](EditorDriver& d, MemoryStorage&) { d.ed.fromClipboard(R"({"name": "Pasted"})"); }},
      {"import",
       [](EditorDriver& d, MemoryStorage&) {
         d.ed.takeArenaText(R"({"name": "From a file"})", ArenaSource::Import);
       }},
      {"link",
       [](EditorDriver& d, MemoryStorage&) {
         d.ed.takeArenaText(R"({"name": "Sent"})", ArenaSource::Link);
       }},
      {"new", [](EditorDriver& d, MemoryStorage&) { d.ed.newBlank(); }},
      {"delete a piece",
       [](EditorDriver& d, MemoryStorage&) {
         d.tool("select");
         d.click(250, 118);
         d.chord({"Delete"});
       }},
      {"erase with a right click", [](EditorDriver& d, MemoryStorage&) { d.rightClick(250, 118); }},
  };
  for (const Case& c : cases) {
    // Each case gets its own editor and storage, so no step or stored map carries over to the
    // next.
    EditorDriver d;
    MemoryStorage storage;
    openBusyArena(d, storage);
    // The clipboard text stands for the whole exported arena, so comparing two strings catches a
    // difference in any exported field. The id is not compared through it and is kept separately.
    const std::string before = d.ed.toClipboard();
    const std::optional<std::string> idBefore = d.ed.id;
    c.edit(d, storage);
    const std::string after = d.ed.toClipboard();
    const std::optional<std::string> idAfter = d.ed.id;
    // Without this check an edit that missed its piece would pass, because undoing nothing also
    // gives the text from before.
    ASSERT_NE(after, before) << c.name << ": the edit changed nothing";
    ASSERT_EQ(d.ed.undo.size(), 1u) << c.name << ": one step";
    d.ed.undoOnce();
    EXPECT_EQ(d.ed.toClipboard(), before) << c.name;
    EXPECT_EQ(d.ed.id, idBefore) << c.name;
    // Redo is held to the same standard as undo: it must return the edited arena and the id that
    // went with it, which for a new map is none.
    d.ed.redoOnce();
    EXPECT_EQ(d.ed.toClipboard(), after) << c.name;
    EXPECT_EQ(d.ed.id, idAfter) << c.name;
  }
}

TEST(EditorArenaText, FilesAndLinksAreReadAsPastesAreWithTheirOwnNotes) {
  struct Case {
    ArenaSource source;
    const char* taken;
    const char* refused;
  };
  const Case cases[] = {
      {ArenaSource::Paste, "Pasted arena", "Paste failed"},
      {ArenaSource::Import, "Imported Sent over", "Import failed — not an arena file"},
      {ArenaSource::Link, "Opened Sent over", "Share link unreadable — nothing changed"},
  };
  // The padding is whitespace between the brackets of an empty list, so this is well-formed JSON
  // and its length alone, MaxPasteBytes plus the wrapper, is what gets it refused.
  const std::string oversized =
      R"({"name": "x", "pits": [)" + std::string(MaxPasteBytes, ' ') + "]}";
  for (const Case& c : cases) {
    EditorDriver d;
    d.ed.load(templateArena("crystal"), "m-open");
    // Index 2 is chosen because the accepted text below has a single wave: staying on 2 would
    // leave the editor on a wave that does not exist, so it has to return to 0.
    d.ed.setWave(2);
    const std::string before = d.ed.toClipboard();
    // Counted after the load and the wave change, so a difference later can come only from the
    // refused texts.
    const std::size_t steps = d.ed.undo.size();
    for (const std::string& bad :
         {std::string("{\"platforms\": 7}"), std::string("not json"), oversized}) {
      EXPECT_FALSE(d.ed.takeArenaText(bad, c.source));
      EXPECT_EQ(d.ed.status, c.refused);
      EXPECT_EQ(d.ed.toClipboard(), before);
      EXPECT_EQ(d.ed.id, "m-open");
      EXPECT_EQ(d.ed.undo.size(), steps);
    }
    // Taken by the same editor that has just refused three texts, so this also shows that a
    // refusal does not block the next good one.
    EXPECT_TRUE(d.ed.takeArenaText(
        R"({"name": "Sent over", "waves": [[{"kind": "bat", "x": 1, "y": 2}]]})", c.source));
    EXPECT_EQ(d.ed.status, c.taken);
    EXPECT_EQ(d.ed.def.name, "Sent over");
    EXPECT_FALSE(d.ed.id) << "a new map";
    EXPECT_EQ(d.ed.wave, 0) << "the wave being edited exists";
    EXPECT_TRUE(d.ed.dirty);
  }
}

struct BinFixture : ::testing::Test {
  MemoryStorage storage;
  SeededRandom rng{3};
  // The lambda captures this and draws from the seeded rng, so the random values saveDesign asks
  // for are the same in each run.
  RandomSource random = [this] { return rng(); };
  LevelEditor ed;

  std::string save(std::string_view name, double now) {
    return saveDesign(ed, storage, name, now, random);
  }
  std::vector<std::string> storedIds() {
    std::vector<std::string> out;
    // Reads the library back from storage in its stored order. An entry without an id appears as
    // an empty string and is not skipped, so it would still break a comparison.
    for (const Json& m : readLibrary(storage).maps) out.push_back(m.value("id", ""));
    return out;
  }
};

TEST_F(BinFixture, ADeletedMapGoesBackInItsPlaceWithItsId) {
  const std::string a = save("Alpha", 1000);
  // A blank map has no id, so the next save makes a new entry and does not write over Alpha.
  ed.newBlank();
  const std::string b = save("Beta", 2000);
  ed.newBlank();
  const std::string c = save("Gamma", 3000);
  // Beta is the middle entry and now also the open one, so the deletion tests both the place in
  // the list and the id of the open arena.
  ASSERT_TRUE(openStoredMap(ed, storage, b));
  const std::string storedText = storage.entries["belvane-maps"];

  const std::optional<BinnedMap> binned = deleteDesign(ed, storage, b);
  ASSERT_TRUE(binned);
  EXPECT_EQ(storedIds(), (std::vector<std::string>{a, c}));
  EXPECT_FALSE(ed.id) << "the open map is no longer stored";
  ASSERT_TRUE(restoreDesign(ed, storage, *binned));
  EXPECT_EQ(storage.entries["belvane-maps"], storedText) << "the library as it was, byte for byte";
  EXPECT_EQ(ed.id, b) << "the open arena is that map again";
  // Restoring a map that is already back counts as success but must not add a second entry.
  EXPECT_TRUE(restoreDesign(ed, storage, *binned));
  EXPECT_EQ(storedIds(), (std::vector<std::string>{a, b, c})) << "never twice";

  EXPECT_FALSE(deleteDesign(ed, storage, "m-none")) << "nothing to put back";
}

TEST_F(BinFixture, ARestoreLeavesAnotherArenaItsOwnId) {
  const std::string a = save("Alpha", 1000);
  const std::optional<BinnedMap> binned = deleteDesign(ed, storage, a);
  ASSERT_TRUE(binned);
  // Between delete and restore the editor moves on to another arena, which must not be given the
  // restored map's id; a later save could then overwrite that map.
  openTemplate(ed, "crypt"); // another arena is open now, unsaved
  ASSERT_TRUE(restoreDesign(ed, storage, *binned));
  EXPECT_EQ(storedIds(), (std::vector<std::string>{a}));
  EXPECT_FALSE(ed.id) << "the template is still a new map";
}

TEST_F(BinFixture, ARestoreThatStorageRefusesSaysSo) {
  const std::string a = save("Alpha", 1000);
  const std::optional<BinnedMap> binned = deleteDesign(ed, storage, a);
  ASSERT_TRUE(binned);
  // Set after the deletion, so the delete itself is stored and the restore is the write that
  // fails.
  storage.failWrites = true;
  EXPECT_FALSE(restoreDesign(ed, storage, *binned));
  EXPECT_EQ(ed.status, NotSavedNote);
  EXPECT_FALSE(ed.id);
}

} // namespace
} // namespace belvane
