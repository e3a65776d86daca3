// Arena normalisation (defaults, limits, refusals) and the arena text.
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/builtin_arenas.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Checks how loose JSON becomes a complete arena record and how that record is written out and
// read back. normalizeText requires its input to be valid JSON, so an empty result from it means
// that normalizeArena refused the content, not that parsing failed. Small faults such as a missing
// field or an undersized block are repaired with defaults and limits, while wrong structure or a
// non-numeric coordinate refuses the whole arena. The text tests go through arenaText and
// parseArenaText, where a syntax error also gives an empty result.
std::optional<ArenaDef> normalizeText(const std::string& text) {
  const Json v = parseJson(text);
  EXPECT_FALSE(v.is_discarded()) << text;
  return normalizeArena(v);
}

TEST(NormalizeArena, EmptyObjectGivesTheDefaults) {
  const std::optional<ArenaDef> d = normalizeText("{}");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "Untitled");
  EXPECT_EQ(d->bg, "crypt");
  EXPECT_EQ(d->theme, 0);
  EXPECT_FALSE(d->wrapY);
  EXPECT_EQ(d->p1, (SpawnPoint{80, 460}));
  EXPECT_EQ(d->p2, (SpawnPoint{860, 460}));
  EXPECT_EQ(d->p3, (SpawnPoint{240, 300}));
  EXPECT_EQ(d->p4, (SpawnPoint{700, 300}));
  EXPECT_TRUE(d->pits.empty());
  EXPECT_TRUE(d->platforms.empty());
  // An arena has at least one wave, even if it is empty.
  ASSERT_EQ(d->waves.size(), 1u);
  EXPECT_TRUE(d->waves[0].empty());
}

TEST(NormalizeArena, Limits) {
  // Each value here breaks or touches a limit. The name has 40 characters and is cut to 28, the
  // empty background falls back to the default, theme 7.8 loses its fraction, wrapY accepts the
  // number 1 as true, and unknown fields such as extra and hp are ignored.
  const std::optional<ArenaDef> d = normalizeText(R"({
    "name": "abcdefghijklmnopqrstuvwxyz0123456789ABCD",
    "bg": "", "theme": 7.8, "wrapY": 1,
    "pits": [{"x": 1, "y": 2, "w": 4, "h": 2}, {"x": 0, "y": 0, "w": 40, "h": 30, "extra": 1}],
    "platforms": [
      {"x": 5, "y": 6, "w": 4, "h": 2, "oneWay": true},
      {"x": 5, "y": 6, "w": 40, "h": 20, "oneWay": false, "theme": 3, "trap": "crack"},
      {"x": 5, "y": 6, "w": 40, "h": 20, "oneWay": 0, "kind": "ice", "trap": 5}
    ],
    "waves": [[{"kind": "bat", "x": 1, "y": 2, "hp": 9}], [], null, [], []]
  })");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "abcdefghijklmnopqrstuvwxyz01");
  EXPECT_EQ(d->bg, "crypt");
  EXPECT_EQ(d->theme, 7);
  EXPECT_TRUE(d->wrapY);
  ASSERT_EQ(d->pits.size(), 2u);
  // Sizes are raised to a minimum instead of being refused: 4 x 2 becomes 16 x 12 for a pit, while
  // platforms have their own minimum of 12 x 8.
  EXPECT_EQ(d->pits[0], (PitDef{1, 2, 16, 12}));
  EXPECT_EQ(d->pits[1], (PitDef{0, 0, 40, 30}));
  ASSERT_EQ(d->platforms.size(), 3u);
  EXPECT_EQ(d->platforms[0].w, 12);
  EXPECT_EQ(d->platforms[0].h, 8);
  // A missing kind is chosen from oneWay: wood for one-way platforms and brick for solid ones.
  EXPECT_EQ(d->platforms[0].kind, "wood");
  EXPECT_FALSE(d->platforms[0].trap.has_value());
  EXPECT_EQ(d->platforms[1].kind, "brick");
  EXPECT_EQ(d->platforms[1].theme, 3);
  EXPECT_EQ(d->platforms[1].trap, "crack");
  EXPECT_EQ(d->platforms[2].kind, "ice"); // kinds are not checked against oneWay
  EXPECT_FALSE(d->platforms[2].oneWay);
  // A trap that is not a string counts as no trap, unlike a bad coordinate, which refuses the
  // arena.
  EXPECT_FALSE(d->platforms[2].trap.has_value());
  // Five waves go in and the first three are kept.
  ASSERT_EQ(d->waves.size(), 3u);
  EXPECT_EQ(d->waves[0], (Wave{{"bat", 1, 2}}));
  EXPECT_TRUE(d->waves[2].empty()); // a null wave becomes empty
}

// The limit is 28 UTF-16 units. The accented letter is two bytes but one unit, so 28 of them stay,
// 56 bytes in all. The four-byte character takes two units, so after 27 letters it would reach 29
// and is left out whole.
TEST(NormalizeArena, NamesAreCutByCharacterNotByte) {
  struct Case {
    std::string name, want;
  };
  std::string e30, e28;
  for (int i = 0; i < 30; ++i) e30 += "\xc3\xa9"; // é
  for (int i = 0; i < 28; ++i) e28 += "\xc3\xa9";
  std::string astral = "abcdefghijklmnopqrstuvwxyz0"; // 27 units, then a 2-unit character
  const Case cases[] = {
      {e30, e28},
      {astral + "\xf0\x9f\x8f\xb9", astral}, // would split a surrogate pair: left out
      {"a\xf0\x9f\x8f\xb9", "a\xf0\x9f\x8f\xb9"},
      {"", "Untitled"},
  };
  for (const Case& c : cases) {
    Json v = Json::object();
    v["name"] = c.name;
    const std::optional<ArenaDef> d = normalizeArena(v);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, c.want);
  }
}

TEST(NormalizeArena, DropsWaveEntriesOfUnknownKinds) {
  // The kind is checked before the coordinates: the second dragon has a non-numeric x and is still
  // just dropped. A known kind with a bad coordinate refuses the arena instead.
  const std::optional<ArenaDef> d = normalizeText(R"({"waves": [[
    {"kind": "dragon", "x": 1, "y": 1}, {"kind": 3, "x": 1, "y": 1}, {"x": 1, "y": 1},
    {"kind": "golem", "x": 4, "y": 5}, {"kind": "dragon", "x": "far"}]]})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->waves[0], (Wave{{"golem", 4, 5}}));
}

TEST(NormalizeArena, RefusesWrongStructureAndNonNumbers) {
  // Shows where null is not accepted: as the arena itself, as a platform, as a coordinate or as an
  // entry inside a wave. A required size that is missing, such as h, is refused too.
  const char* cases[] = {
      R"(null)",
      R"(42)",
      R"([])",
      R"("arena")",
      R"({"name": 5})",
      R"({"name": ["x"]})",
      R"({"platforms": {}})",
      R"({"platforms": [null]})",
      R"({"platforms": [3]})",
      R"({"platforms": [{"x": "1", "y": 0, "w": 20, "h": 20}]})",
      R"({"platforms": [{"x": 1, "y": 0, "w": 20}]})",
      R"({"pits": "none"})",
      R"({"pits": [{"x": 1, "y": 0, "w": null, "h": 20}]})",
      R"({"p1": {"x": 1}})",
      R"({"p3": 7})",
      R"({"p2": {"x": true, "y": 3}})",
      R"({"waves": 3})",
      R"({"waves": [7]})",
      R"({"waves": [[null]]})",
      R"({"waves": [[{"kind": "bat", "x": 1, "y": "2"}]]})",
  };
  for (const char* text : cases) EXPECT_FALSE(normalizeText(text)) << text;
  // A fourth wave is dropped before it is read, so its content does not matter.
  EXPECT_TRUE(normalizeText(R"({"waves": [[], [], [], 7]})"));
  // For these top-level fields null reads the same as a missing field, so the defaults apply.
  EXPECT_TRUE(normalizeText(R"({"name": null, "p1": null, "pits": null})"));
}

TEST(ArenaText, IndentedWithKeysInRecordOrder) {
  const std::string text = arenaText(blankArena());
  const std::string head = "{\n"
                           "  \"name\": \"Untitled\",\n"
                           "  \"bg\": \"crypt\",\n"
                           "  \"theme\": 0,\n"
                           "  \"wrapY\": true,\n"
                           "  \"p1\": {\n"
                           "    \"x\": 80,\n"
                           "    \"y\": 460\n"
                           "  },\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Pins the field order of a platform, the inline form of an empty list, and that a platform
  // without a trap still writes the field as null.
  EXPECT_NE(text.find("  \"pits\": [],\n  \"platforms\": [\n    {\n      \"x\": 0,\n      \"y\": "
                      "522,\n      \"w\": 160,\n      \"h\": 18,\n      \"oneWay\": false,\n"
                      "      \"theme\": 0,\n      \"kind\": \"brick\",\n      \"trap\": null\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  \"waves\": [\n    []\n  ]\n}"), std::string::npos) << text;
}

TEST(ArenaText, RoundTripsEveryBuiltinArena) {
  for (const ArenaDef& d : BuiltinArenas) {
    // Reading back runs the text through normalisation, so this also shows that no built-in arena
    // is altered by the limits.
    const std::optional<ArenaDef> back = parseArenaText(arenaText(d));
    ASSERT_TRUE(back) << d.name;
    ArenaDef want = d;
    if (!want.p3) want.p3 = SpawnPoint{240, 300}; // the text always carries four points
    if (!want.p4) want.p4 = SpawnPoint{700, 300};
    EXPECT_EQ(*back, want) << d.name;
  }
  ArenaDef odd = blankArena();
  // 12.625 is exact in binary, so the strict equality below tests that the text keeps fractions
  // without a rounding allowance.
  odd.platforms[0].x = 12.625;
  odd.platforms[0].trap = "nova";
  const std::optional<ArenaDef> back = parseArenaText(arenaText(odd));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, odd);
}

TEST(ArenaText, RejectsTextThatIsNotAnArena) {
  // Covers three stages of failure: text that does not parse, valid JSON of the wrong type, and an
  // object whose contents are refused.
  for (const char* text : {"", "{", "not json", "[1,2]", "{\"platforms\": [null]}", "null"}) {
    EXPECT_FALSE(parseArenaText(text)) << text;
  }
}

TEST(CloneArena, IsIndependent) {
  const ArenaDef original = crystalVaultDef();
  ArenaDef copy = cloneArena(original);
  EXPECT_EQ(copy, original);
  // Edits inside the nested lists would show up in the original if the copy shared their storage.
  // The original is then compared with a newly built definition.
  copy.platforms[0].w = 1;
  copy.waves[0].clear();
  EXPECT_EQ(original, crystalVaultDef());
}

} // namespace
} // namespace belvane
