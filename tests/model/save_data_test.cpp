// The save record: first-visit defaults, the repair table, unknown keys, load fallback and the
// backup kept by every store.
#include "game/model/memory_storage.hpp"
#include "game/model/save_data.hpp"
#include "tests/model/printers.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Checks how stored JSON text becomes a save record and back, and how the main record and its
// backup behave when text or storage is bad. The helper parses and normalises without any storage,
// which serves the field tables; other tests go through loadSave and storeSave. An unreadable main
// record sends a load to the backup and then to the defaults, and a store copies the previous main
// text to the backup only if that text can be read. The last test covers the JSON reader
// underneath.
SaveData repaired(const std::string& text) {
  return normalizeSave(parseJson(text));
}

TEST(SaveData, FirstVisitGetsTheDefaults) {
  MemoryStorage s;
  const SaveData d = loadSave(s);
  EXPECT_EQ(d.version, 2);
  EXPECT_EQ(d.difficulty, 4);
  EXPECT_TRUE(d.music && d.sfx && d.shake);
  EXPECT_EQ(d.unlocked, (std::vector<std::string>{"bolt"}));
  EXPECT_EQ(d.lastKillGoal, 10);
  EXPECT_EQ(d.lastAiCount, 1);
  EXPECT_EQ(d.lastMapId, "duel");
  EXPECT_EQ(d.lastMode, "ascent");
  EXPECT_EQ(d.rules, Rules{});
  EXPECT_EQ(d.ascentFloor, 1); // no "Continue"
  EXPECT_EQ(d.ascentScore, 0);
  // The checks above pin the default values themselves; this one ties a load from empty storage to
  // defaultSave.
  EXPECT_EQ(d, defaultSave());
}

TEST(SaveData, DefaultsAreFreshCopies) {
  SaveData a = defaultSave();
  // Change both the list and the nested rules, since a record shared between calls would carry
  // either change into the next one.
  a.unlocked.push_back("bomb");
  a.rules.storm = true;
  EXPECT_EQ(defaultSave().unlocked.size(), 1u);
  EXPECT_FALSE(defaultSave().rules.storm);
}

TEST(SaveData, RepairTable) {
  struct Case {
    const char* stored;
    int difficulty, killGoal, aiCount;
    const char* mapId;
  };
  // Difficulty is held to 1 to 10 and loses its fraction: 12.7 gives 10, 7.9 gives 7 and -3.5
  // gives 1. A value that is present but not a number also gives 1, whereas a missing one gives
  // the default 4, as the later rows show.
  const Case cases[] = {
      {R"({"difficulty": 12.7})", 10, 10, 1, "duel"},
      {R"({"difficulty": 0})", 1, 10, 1, "duel"},
      {R"({"difficulty": "abc"})", 1, 10, 1, "duel"},
      {R"({"difficulty": null})", 1, 10, 1, "duel"},
      {R"({"difficulty": -3.5})", 1, 10, 1, "duel"},
      {R"({"difficulty": 7.9})", 7, 10, 1, "duel"},
      {R"({"difficulty": 1e300})", 10, 10, 1, "duel"},
      {R"({"lastKillGoal": "15"})", 4, 15, 1, "duel"},
      {R"({"lastKillGoal": " 25 "})", 4, 25, 1, "duel"},
      {R"({"lastKillGoal": 20})", 4, 10, 1, "duel"},
      {R"({"lastKillGoal": "5x"})", 4, 10, 1, "duel"},
      {R"({"lastKillGoal": 5.0})", 4, 5, 1, "duel"},
      {R"({"lastAiCount": 2})", 4, 10, 2, "duel"},
      {R"({"lastAiCount": "2"})", 4, 10, 2, "duel"},
      {R"({"lastAiCount": 3})", 4, 10, 1, "duel"},
      {R"({"lastAiCount": [2]})", 4, 10, 1, "duel"},
      {R"({"lastMapId": ""})", 4, 10, 1, "duel"},
      {R"({"lastMapId": 7})", 4, 10, 1, "duel"},
      {R"({"lastMapId": "floor-3"})", 4, 10, 1, "floor-3"},
  };
  for (const Case& c : cases) {
    const SaveData d = repaired(c.stored);
    EXPECT_EQ(d.difficulty, c.difficulty) << c.stored;
    // The goal is matched against set values, not a range: 20 falls back to 10 although 15 and 25
    // are kept. Numeric text is read, even with blanks around it, but "5x" is refused as a whole.
    EXPECT_EQ(d.lastKillGoal, c.killGoal) << c.stored;
    // The AI count follows the same pattern: 2 and "2" are kept, while 3 and the list [2] fall
    // back to 1.
    EXPECT_EQ(d.lastAiCount, c.aiCount) << c.stored;
    EXPECT_EQ(d.lastMapId, c.mapId) << c.stored;
  }
}

TEST(SaveData, UnlockedListRepair) {
  struct Case {
    const char* stored;
    std::vector<std::string> want;
  };
  // Entries that are not text are dropped one at a time, and bolt is put back only when nothing is
  // left: the list with 3 in it keeps its two names, while [1, 2] ends as bolt alone.
  const Case cases[] = {
      {R"({"unlocked": []})", {"bolt"}},
      {R"({"unlocked": "bolt,bomb"})", {"bolt"}},
      {R"({"unlocked": null})", {"bolt"}},
      {R"({"unlocked": ["bolt", "bomb", "frost"]})", {"bolt", "bomb", "frost"}},
      {R"({"unlocked": ["frost"]})", {"frost"}}, // a non-empty list is kept as it is
      {R"({"unlocked": ["bolt", 3, "bomb"]})", {"bolt", "bomb"}},
      {R"({"unlocked": [1, 2]})", {"bolt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(repaired(c.stored).unlocked, c.want) << c.stored;
}

TEST(SaveData, RulesKeepOnlyBooleanCatalogueEntries) {
  const SaveData d =
      repaired(R"({"rules": {"storm": "yes", "crown": true, "moon": 1, "laser": true}})");
  Rules want;
  want.crown = true;
  EXPECT_EQ(d.rules, want);
  const Json written = saveToJson(d);
  // All 20 rules are written although only crown is on. An unknown rule such as laser is dropped
  // here, unlike an unknown key at the top level of the record, which is kept.
  EXPECT_EQ(written["rules"].size(), 20u);
  EXPECT_FALSE(written["rules"].contains("laser"));
  EXPECT_EQ(repaired(R"({"rules": "all"})").rules, Rules{});
}

TEST(SaveData, OtherFieldsAreTakenAsStoredAndUnknownKeysWrittenBack) {
  const SaveData d = repaired(R"({"version": 1, "music": false, "bestScore": 700,
      "ascentFloor": 3, "ascentScore": 700, "lastMode": "duel-ai", "aiWins": 4,
      "shake": "no", "zFuture": {"a": [1, 2]}, "aFlag": true})");
  // The stored version 1 is not carried over; the record says 2, and so does its written form
  // below.
  EXPECT_EQ(d.version, 2);
  EXPECT_FALSE(d.music);
  EXPECT_TRUE(d.shake); // a value the record cannot hold keeps the default
  EXPECT_EQ(d.bestScore, 700);
  EXPECT_EQ(d.ascentFloor, 3);
  EXPECT_EQ(d.ascentScore, 700);
  EXPECT_EQ(d.lastMode, "duel-ai");
  EXPECT_EQ(d.aiWins, 4);
  const Json written = saveToJson(d);
  EXPECT_EQ(written["version"], 2);
  EXPECT_EQ(written["zFuture"], (Json{{"a", {1, 2}}}));
  EXPECT_EQ(written["aFlag"], true);
  // Known keys come first in table order, the extra ones after them in stored order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // There are 23 known keys at indexes 0 to 22, then the two extra ones. A new field changes this
  // count and moves the indexes of what follows it. The assertion also stops the test before the
  // lookups below could run past the end.
  ASSERT_EQ(keys.size(), 25u);
  EXPECT_EQ(keys[0], "version");
  EXPECT_EQ(keys[17], "rules");
  EXPECT_EQ(keys[18], "rumble");
  EXPECT_EQ(keys[19], "killReplay");
  EXPECT_EQ(keys[20], "colourVision");
  EXPECT_EQ(keys[21], "shapeMarks");
  EXPECT_EQ(keys[22], "controls");
  EXPECT_EQ(keys[23], "zFuture");
  EXPECT_EQ(keys[24], "aFlag");
  EXPECT_EQ(normalizeSave(written), d); // stable through a store and a load
}

TEST(SaveData, RumbleAndReplaySwitchesDefaultOnAndKeepWhatWasStored) {
  struct Case {
    const char* text;
    bool rumble, killReplay;
  };
  // In the last row 0 and "off" are not booleans, so both switches keep their default of true
  // instead of being read as off.
  for (const Case& c : {Case{R"({"version": 2, "shake": false})", true, true},
                        Case{R"({"rumble": false, "killReplay": true})", false, true},
                        Case{R"({"rumble": true, "killReplay": false})", true, false},
                        Case{R"({"rumble": 0, "killReplay": "off"})", true, true}}) {
    const SaveData d = repaired(c.text);
    EXPECT_EQ(d.rumble, c.rumble) << c.text;
    EXPECT_EQ(d.killReplay, c.killReplay) << c.text;
    EXPECT_EQ(normalizeSave(saveToJson(d)), d) << c.text;
  }
}

TEST(SaveData, PaletteIsKeptByIdAndShapeMarksFollowItUntilSet) {
  struct Case {
    const char* text;
    ColourVision vision;
    bool shapeMarks;
  };
  // Without a usable shapeMarks the palette decides, so blueYellow with the text "no" ends up
  // true. A stored boolean wins over the palette in either direction.
  for (const Case& c : {
           Case{R"({"version": 2})", ColourVision::Default, false},
           Case{R"({"colourVision": "redGreen"})", ColourVision::RedGreen, true},
           Case{R"({"colourVision": "blueYellow", "shapeMarks": false})", ColourVision::BlueYellow,
                false},
           Case{R"({"colourVision": "default", "shapeMarks": true})", ColourVision::Default, true},
           // Ids that name no palette, and marks that are not a switch, take the defaults.
           Case{R"({"colourVision": "Red-green", "shapeMarks": 1})", ColourVision::Default, false},
           Case{R"({"colourVision": 2})", ColourVision::Default, false},
           Case{R"({"colourVision": "blueYellow", "shapeMarks": "no"})", ColourVision::BlueYellow,
                true},
       }) {
    const SaveData d = repaired(c.text);
    EXPECT_EQ(d.colourVision, c.vision) << c.text;
    EXPECT_EQ(d.shapeMarks, c.shapeMarks) << c.text;
    // A known key with a bad value must not end up among the unknown ones, which are written back
    // as they were stored.
    EXPECT_FALSE(d.extra.contains("shapeMarks")) << c.text;
    EXPECT_FALSE(d.extra.contains("colourVision")) << c.text;
    // Both are written, and read back the same.
    const Json stored = saveToJson(d);
    EXPECT_EQ(stored["colourVision"], std::string(colourVisionId(c.vision))) << c.text;
    EXPECT_EQ(stored["shapeMarks"], c.shapeMarks) << c.text;
    EXPECT_EQ(normalizeSave(stored), d) << c.text;
  }
}

TEST(SaveData, NonObjectsGiveTheDefaults) {
  // Each text parses, so it is normalizeSave and not the parser that has to turn these values into
  // the defaults.
  for (const char* text : {"null", "5", "\"save\"", "[1, 2]", "true"}) {
    EXPECT_EQ(repaired(text), defaultSave()) << text;
  }
}

TEST(SaveData, BackupHoldsThePreviousRecord) {
  MemoryStorage s;
  SaveData first = defaultSave();
  first.bestScore = 100;
  storeSave(s, first);
  EXPECT_EQ(s.entries.count("belvane-save.bak"), 0u); // nothing stored before
  SaveData second = first;
  second.bestScore = 200;
  storeSave(s, second);
  // The backup trails the main record by one store: it holds the best score 100 while the main
  // record holds 200.
  EXPECT_EQ(normalizeSave(parseJson(s.entries["belvane-save.bak"])), first);
  EXPECT_EQ(normalizeSave(parseJson(s.entries["belvane-save"])), second);
  EXPECT_EQ(loadSave(s), second);
}

TEST(SaveData, LoadFallsBackToTheBackup) {
  SaveData good = defaultSave();
  // 9 differs from the default 4, so the loaded difficulty shows whether a stored text or the
  // defaults were used.
  good.difficulty = 9;
  const std::string goodText = dumpJson(saveToJson(good));
  struct Case {
    const char* what;
    std::optional<std::string> main, backup;
    bool failReads;
    int difficulty;
  };
  // An absent main record is treated as a first visit and gives the defaults even with a good
  // backup beside it. A main record that is present but unreadable, null included, goes to the
  // backup.
  const Case cases[] = {
      {"broken main, good backup", "{oops", goodText, false, 9},
      {"absent main, good backup", std::nullopt, goodText, false, 4},
      {"broken main and backup", "{oops", "also bad", false, 4},
      {"broken main, no backup", "", std::nullopt, false, 4},
      {"storage off", goodText, goodText, true, 4},
      {"good main", goodText, "{oops", false, 9},
      {"main holds null: unreadable", "null", goodText, false, 9},
  };
  for (const Case& c : cases) {
    MemoryStorage s;
    // An empty optional leaves the key out altogether, which is a different case from storing an
    // empty text under it.
    if (c.main) s.entries["belvane-save"] = *c.main;
    if (c.backup) s.entries["belvane-save.bak"] = *c.backup;
    s.failReads = c.failReads;
    EXPECT_EQ(loadSave(s).difficulty, c.difficulty) << c.what;
  }
}

TEST(SaveData, StoreFailuresAreSwallowed) {
  MemoryStorage s;
  SaveData d = defaultSave();
  storeSave(s, d);
  const std::string before = s.entries["belvane-save"];
  s.failWrites = true;
  d.bestScore = 5;
  storeSave(s, d);
  // A failed store raises nothing and leaves the old text in place, while the caller's record
  // keeps its new score and is then ahead of storage.
  EXPECT_EQ(s.entries["belvane-save"], before);
  EXPECT_EQ(d.bestScore, 5);
  s.failWrites = false;
  s.failReads = true;
  storeSave(s, d); // main cannot be read: no backup, the record is still written
  EXPECT_EQ(s.entries.count("belvane-save.bak"), 0u);
  // Reads must work again before the check below, or loadSave would give the defaults and a best
  // score of 0.
  s.failReads = false;
  EXPECT_EQ(loadSave(s).bestScore, 5);
}

// Wraps the inner text in that many array levels, so nested(2) gives [[1]]. It builds text on both
// sides of the parser's depth limit.
std::string nested(std::size_t levels, std::string_view inner = "1") {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

// Hostile stored text: whatever sits in storage, the game starts, keeps the progress it can
// read, and a good backup is never replaced by something unreadable.
TEST(SaveData, HostileStoredTextNeverStopsTheGameNorEatsTheBackup) {
  // Difficulty 7 and best score 900 match neither the defaults, 4 and 0, nor the 5 and 6 used in
  // the rows, so the loaded pair tells which source was used.
  const std::string backupText =
      R"({"version":2,"difficulty":7,"bestScore":900,"ascentFloor":3,"ascentScore":450})";
  struct Case {
    const char* name;
    std::string main;
    bool withBackup;
    int difficulty;   // as loaded
    long long best;   // as loaded
    bool keepsBackup; // after a store, the backup is still the good one
  };
  // keepsBackup is false where there is no backup to keep, and also where the main text can be
  // read, because the next store then puts that text in the backup's place. The score 1e400 is
  // first read as the largest double and then held to 9007199254740991, which is 2^53 - 1.
  const Case cases[] = {
      {"nested 100,000 levels in an unknown key", R"({"difficulty":5,"x":)" + nested(100000) + "}",
       true, 7, 900, true},
      {"nested 100,000 levels, no backup", R"({"difficulty":5,"x":)" + nested(100000) + "}", false,
       4, 0, false},
      {"nested within bounds is kept", R"({"difficulty":5,"x":)" + nested(100) + "}", true, 5, 0,
       false},
      {"null", "null", true, 7, 900, true},
      {"a list", "[]", true, 7, 900, true},
      {"a number", "5", true, 7, 900, true},
      {"a string", "\"x\"", true, 7, 900, true},
      {"null, no backup", "null", false, 4, 0, false},
      {"truncated", R"({"difficulty":5,"bestSc)", true, 7, 900, true},
      {"a number beyond the double range", R"({"difficulty":6,"bestScore":1e400})", true, 6,
       9007199254740991LL, false},
      {"a lone surrogate in an unknown key", R"({"difficulty":6,"name":"\ud800x"})", true, 6, 0,
       false},
      {"a huge string", R"({"difficulty":6,"note":")" + std::string(3u << 20, 'a') + "\"}", true, 6,
       0, false},
  };
  for (const Case& c : cases) {
    MemoryStorage s;
    s.entries["belvane-save"] = c.main;
    if (c.withBackup) s.entries["belvane-save.bak"] = backupText;
    SaveData loaded = loadSave(s);
    EXPECT_EQ(loaded.difficulty, c.difficulty) << c.name;
    EXPECT_EQ(loaded.bestScore, c.best) << c.name;
    // Change the record before storing, so that the win count read back can only come from the
    // text just written.
    loaded.p1Wins += 1;
    storeSave(s, loaded); // the first store after such a load
    EXPECT_EQ(loadSave(s).p1Wins, loaded.p1Wins) << c.name;
    if (c.keepsBackup) {
      // The main text could not be read in these rows, so the store must replace it without first
      // copying it over the good backup.
      EXPECT_EQ(s.entries["belvane-save.bak"], backupText) << c.name;
    }
  }
}

TEST(SaveData, TheClimbResumesOnlyOnFloorsThatExist) {
  // The floor is held to 1 to 5 and loses its fraction, so 99 gives 5, -7 gives 1 and 2.9 gives 2.
  const std::pair<const char*, int> cases[] = {{R"({"ascentFloor": 99})", 5},
                                               {R"({"ascentFloor": -7})", 1},
                                               {R"({"ascentFloor": 0})", 1},
                                               {R"({"ascentFloor": 4})", 4},
                                               {R"({"ascentFloor": 2.9})", 2}};
  for (const auto& [text, floor] : cases) EXPECT_EQ(repaired(text).ascentFloor, floor) << text;
}

TEST(Json, ReadsWhatABrowserReadsWithinBounds) {
  struct Case {
    std::string text;
    std::string parsed; // compact text, or "discarded"
  };
  // Numbers too large take the largest double with their sign kept, and 1e-400 becomes 0.0. A lone
  // surrogate half becomes U+FFFD, the bytes ef bf bd in UTF-8. Those expected strings are split
  // before b and A because a hex escape would otherwise take the letter as another digit. Nesting
  // is accepted at 128 levels and refused at 129.
  const Case cases[] = {
      {"1e400", "1.7976931348623157e+308"},
      {"[-1e400, 1e-400, 2.5e3]", "[-1.7976931348623157e+308,0.0,2500.0]"},
      {"\"\\ud800\"", "\"\xef\xbf\xbd\""}, // lone high
      {"\"a\\udc00b\"", "\"a\xef\xbf\xbd"
                        "b\""},                       // lone low
      {"\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\""}, // a pair stays
      {"\"\\ud800\\u0041\"", "\"\xef\xbf\xbd"
                             "A\""},            // high, then no low
      {"\"1e400\"", "\"1e400\""},               // inside a string: text
      {"{\"a\":\"[[[[\"}", "{\"a\":\"[[[[\"}"}, // brackets in a string
      {nested(128), nested(128)},
      {nested(129), "discarded"},
      {"[1,", "discarded"},
  };
  for (const Case& c : cases) {
    const Json value = parseJson(c.text);
    // Refused text is shown as the bare word discarded, which no parsed value can print as,
    // because a JSON string keeps its quotes.
    EXPECT_EQ(value.is_discarded() ? std::string("discarded") : dumpJson(value), c.parsed)
        << c.text.substr(0, 40);
  }
}

} // namespace
} // namespace belvane
