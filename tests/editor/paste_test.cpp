// Clipboard text is outside input: broken, hostile and oversized texts are refused as a whole
// with a note, and leave the arena, its id and its history as they were.
#include "game/model/arena_json.hpp"
#include "game/model/builtin_arenas.hpp"
#include "tests/editor/editor_driver.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// The whole length is reserved first, so the long inputs are built without growing the string
// again and again.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// A valid arena text with `n` platforms, written compactly.
std::string arenaWithPlatforms(std::size_t n) {
  // Each piece ends in a comma and pop_back removes the last one, so n must be at least 1. A piece
  // is 28 bytes: 4000 of them make about 112,000.
  std::string list = repeat(R"({"x":1,"y":2,"w":30,"h":16},)", n);
  list.pop_back();
  return R"({"name":"Big","platforms":[)" + list + "]}";
}

TEST(EditorPaste, RefusedTextsChangeNothing) {
  // The zero byte is appended as a std::string of length 1, because a plain literal converted to a
  // string would stop at it.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not JSON", "hello arena"},
      {"truncated", R"({"name":"Half","platforms":[{"x":1)"},
      {"a list, not an arena", "[1,2,3]"},
      {"a number", "42"},
      {"platforms not a list", R"({"platforms":5})"},
      {"a null platform", R"({"platforms":[null]})"},
      {"a name that is not text", R"({"name":7})"},
      {"a coordinate that is text", R"({"pits":[{"x":"1","y":0,"w":20,"h":20}]})"},
      {"a wave that is not a list", R"({"waves":[{"kind":"slime"}]})"},
      {"deep nesting", repeat("[", 30000) + repeat("]", 30000)},
      {"deep nesting left open", repeat("{\"a\":", 12000)},
      {"a lone surrogate and control bytes", "{\"name\":\"\\ud800\x01\"" + std::string(1, '\0')},
      {"oversized but valid", arenaWithPlatforms(4000)},
      {"oversized garbage", std::string(5u << 20, 'x')},
  };
  for (const auto& [name, text] : cases) {
    test::EditorDriver d;
    // Draws a brick first, so the arena is not blank and the history is not empty; a refusal that
    // reset either one would show.
    d.drag(96, 96, 200, 200);
    d.ed.id = "m1";
    // Cleared so that the note checked below must come from this refusal.
    d.ed.status.clear();
    const ArenaDef before = d.ed.def;
    const std::size_t undos = d.ed.undo.size();
    EXPECT_FALSE(d.ed.fromClipboard(text)) << name;
    EXPECT_EQ(d.ed.def, before) << name;
    EXPECT_EQ(d.ed.id, "m1") << name;
    EXPECT_EQ(d.ed.undo.size(), undos) << name;
    EXPECT_EQ(d.ed.status, "Paste failed") << name;
    // No tick runs after the paste, so the note's time must still be at its full value.
    EXPECT_EQ(d.ed.statusT, StatusSeconds) << name;
  }
}

TEST(EditorPaste, AnArenaTextBecomesANewMapWithOneUndoStep) {
  test::EditorDriver d;
  d.ed.id = "m1";
  d.tool("select");
  // Selects the ledge, so there is a selection for the paste to drop along with the id.
  d.click(400, 368);
  const ArenaDef before = d.ed.def;
  const std::size_t undos = d.ed.undo.size();
  ASSERT_TRUE(d.ed.fromClipboard(arenaText(rimeCryptDef())));
  // A paste is normalised on its way in, so the expected value takes the same path and is not the
  // raw def.
  EXPECT_EQ(d.ed.def, *normalizeArena(arenaToJson(rimeCryptDef())));
  EXPECT_FALSE(d.ed.id) << "a pasted arena is a new map";
  EXPECT_FALSE(d.ed.selected);
  EXPECT_TRUE(d.ed.dirty);
  EXPECT_EQ(d.ed.status, "Pasted arena");
  EXPECT_EQ(d.ed.undo.size(), undos + 1);
  d.ed.undoOnce();
  EXPECT_EQ(d.ed.def, before);
}

TEST(EditorPaste, PastedTextIsNormalisedAndItsOdditiesStayHarmless) {
  test::EditorDriver d;
  // Extra fields, a long name with a control byte, five waves, tiny pieces, unknown enemies.
  const std::string text = R"({"name":"Line\u001fbreak and a very long name indeed","evil":1,
    "platforms":[{"x":0,"y":0,"w":1,"h":1,"oneWay":true}],"pits":[{"x":5,"y":5,"w":1,"h":1}],
    "waves":[[{"kind":"dragon","x":1,"y":1}],[],[],[],[]]})";
  ASSERT_TRUE(d.ed.fromClipboard(text));
  EXPECT_EQ(d.ed.def.name.size(), 28u);
  EXPECT_EQ(d.ed.def.platforms[0].w, 12);
  EXPECT_EQ(d.ed.def.platforms[0].kind, "wood");
  EXPECT_EQ(d.ed.def.pits[0].h, 12);
  EXPECT_EQ(d.ed.def.waves.size(), 3u);
  // Loading again writes a fresh status note, which must not carry a control byte over from the
  // name.
  d.ed.load(d.ed.def, std::nullopt);
  EXPECT_EQ(d.ed.status.find('\x1f'), std::string::npos) << "the note is one line of text";
  // The text round-trips through the clipboard unchanged.
  const std::string copied = d.ed.toClipboard();
  // Text the editor wrote itself is already normalised, so pasting it must leave nothing to
  // change.
  ASSERT_TRUE(d.ed.fromClipboard(copied));
  EXPECT_EQ(d.ed.toClipboard(), copied);
}

TEST(EditorPaste, TheSizeBoundLeavesRoomForCrowdedArenas) {
  // Ninety pieces with traps, indented as the designer copies them, paste fine.
  ArenaDef big = rimeCryptDef();
  for (int i = 0; i < 90; ++i) {
    PlatformDef p = makePlatform(8.0 * i, 100, 40, 16, true, 2, "ice");
    p.trap = "nova";
    big.platforms.push_back(p);
  }
  // Wave(20, ...) holds twenty copies of one enemy, so the waves add to the text's length too.
  big.waves = {Wave(20, {"skeleton", 100, 100}), Wave(20, {"golem", 200, 100}), Wave{}};
  const std::string text = arenaText(big);
  EXPECT_LT(text.size(), MaxPasteBytes);
  LevelEditor ed;
  EXPECT_TRUE(ed.fromClipboard(text));
  // An unchanged count shows that the paste was taken whole, with no platforms dropped to make it
  // fit.
  EXPECT_EQ(ed.def.platforms.size(), big.platforms.size());
}

} // namespace
} // namespace belvane
