// Seeded random and mutated JSON fed to every normaliser of stored or received values: none may
// crash or throw, and whatever they accept must come out inside the limits and stable through
// its own text form.
#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/constants.hpp"
#include "game/model/rules.hpp"
#include "game/model/save_data.hpp"
#include "tests/model/printers.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace belvane {
namespace {

// Builds random JSON and damaged copies of good JSON from a seeded generator, and feeds them to
// the normalisers. The results go to checkArena or checkSave, which test the limits and that
// another trip through text gives an equal record; rules are normalised twice and compared in the
// tests themselves. All draws of a JsonFuzzer come from its one engine, so adding or reordering a
// draw shifts the values that follow in that run.
class JsonFuzzer {
public:
  explicit JsonFuzzer(unsigned seed) : rng_(seed) {}

  // n must be at least 1, as the distribution needs a lower bound no higher than its upper one;
  // callers rule out empty containers first.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  Json number() {
    // Edges for narrowing and rounding: 2147483648 is one past a 32-bit int, 5e-324 is the
    // smallest positive double, and 2^53 + 1 has no double of its own and becomes
    // 9007199254740992.
    static const double specials[] = {
        0,         -0.0,  1,     -1,           0.5,           2.7,
        12.7,      28,    1e9,   -1e9,         1e300,         -1e300,
        5e-324,    65535, 65536, 2147483648.0, -2147483649.0, 9007199254740993.0,
        1e15 + 0.5};
    switch (pick(4)) {
    case 0:
      return specials[pick(static_cast<int>(std::size(specials)))];
    case 1:
      return std::uniform_int_distribution<std::int64_t>(-2000, 2000)(rng_);
    // Top of the unsigned 64-bit range, too large for a signed 64-bit integer. Between them the
    // cases make Json hold doubles, signed integers and unsigned integers.
    case 2:
      return std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(pick(10));
    default:
      return std::uniform_real_distribution<double>(-2000, 2000)(rng_);
    }
  }

  std::string text() {
    static const char* pool[] = {"",
                                 "bolt",
                                 "slime",
                                 "dragon",
                                 "crack",
                                 "nova",
                                 "ice",
                                 "wood",
                                 "brick",
                                 "15",
                                 "2",
                                 "yes",
                                 "true",
                                 "floor-3",
                                 "\xc3\xa9\xc3\xa9",
                                 "\xf0\x9f\x8f\xb9",
                                 "abcdefghijklmnopqrstuvwxyz0123456789",
                                 "\xff\xfe broken utf8 \xc3"};
    // The remaining fifth of the strings are 0 to 49 arbitrary bytes, which need not be valid
    // UTF-8.
    if (chance(0.8)) return pool[pick(static_cast<int>(std::size(pool)))];
    std::string s;
    const int n = pick(50);
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(pick(256)));
    return s;
  }

  std::string key() {
    // Arena, save and rule members share one pool, so a random object can have names that a
    // normaliser looks for, holding values of the wrong type.
    static const char* keys[] = {"name",
                                 "bg",
                                 "theme",
                                 "wrapY",
                                 "p1",
                                 "p2",
                                 "p3",
                                 "p4",
                                 "pits",
                                 "platforms",
                                 "waves",
                                 "x",
                                 "y",
                                 "w",
                                 "h",
                                 "oneWay",
                                 "kind",
                                 "trap",
                                 "version",
                                 "difficulty",
                                 "music",
                                 "sfx",
                                 "shake",
                                 "highestFloor",
                                 "unlocked",
                                 "bestScore",
                                 "ascentScore",
                                 "ascentFloor",
                                 "lastMode",
                                 "lastMapId",
                                 "lastKillGoal",
                                 "lastAiCount",
                                 "p1Wins",
                                 "p2Wins",
                                 "aiWins",
                                 "rules",
                                 "crown",
                                 "storm",
                                 "phoenix",
                                 "pitLottery",
                                 "extra"};
    if (chance(0.9)) return keys[pick(static_cast<int>(std::size(keys)))];
    return text();
  }

  Json value(int depth) {
    // At depth 0 only the four leaf kinds can be drawn, which ends the recursion.
    const int kind = depth <= 0 ? pick(4) : pick(6);
    switch (kind) {
    case 0:
      return nullptr;
    case 1:
      return chance(0.5);
    case 2:
      return number();
    case 3:
      return text();
    case 4: {
      Json a = Json::array();
      const int n = pick(6);
      for (int i = 0; i < n; ++i) a.push_back(value(depth - 1));
      return a;
    }
    default: {
      Json o = Json::object();
      const int n = pick(8);
      // A repeated key overwrites the earlier member, so the object may end up with fewer than n.
      for (int i = 0; i < n; ++i) o[key()] = value(depth - 1);
      return o;
    }
    }
  }

  // Replaces, removes or retypes a few nodes of a well-formed value.
  void mutate(Json& v, int edits) {
    for (int i = 0; i < edits; ++i) mutateOnce(v, 6);
  }

  std::string mutateText(std::string s) {
    const int edits = 1 + pick(4);
    // Erasing can empty the string, and pick(0) would have no valid range.
    for (int i = 0; i < edits && !s.empty(); ++i) {
      const auto at = static_cast<std::size_t>(pick(static_cast<int>(s.size())));
      switch (pick(3)) {
      case 0:
        s.erase(at, 1 + static_cast<std::size_t>(pick(20)));
        break;
      case 1:
        // The literal has 14 characters, the bound given to pick.
        s.insert(at, 1, "{}[],:\"0-e.tnf"[pick(14)]);
        break;
      default:
        s[at] = static_cast<char>(pick(256));
      }
    }
    return s;
  }

private:
  void mutateOnce(Json& v, int depth) {
    // Testing for empty first keeps the pick(v.size()) calls below valid. The 0.2 chance lets an
    // edit end at any level, the root included, and the depth limit ends the rest.
    if (depth == 0 || (!v.is_object() && !v.is_array()) || v.empty() || chance(0.2)) {
      v = value(2);
      return;
    }
    if (v.is_array()) {
      const auto i = static_cast<std::size_t>(pick(static_cast<int>(v.size())));
      // Odds for an array: 15% remove, 8.5% duplicate (10% of the other 85%), and the rest go one
      // level down. Objects use the same odds, adding a member instead of duplicating.
      if (chance(0.15)) {
        v.erase(i);
      } else if (chance(0.1)) {
        v.push_back(v[i]);
      } else {
        mutateOnce(v[i], depth - 1);
      }
      return;
    }
    auto it = v.begin();
    std::advance(it, pick(static_cast<int>(v.size())));
    if (chance(0.15)) {
      v.erase(it);
    } else if (chance(0.1)) {
      v[key()] = value(2);
    } else {
      mutateOnce(it.value(), depth - 1);
    }
  }

  std::mt19937 rng_;
};

// Counts UTF-16 code units in valid UTF-8: continuation bytes (10xxxxxx) add nothing, a lead byte
// of 0xF0 or more adds two for a surrogate pair, and other bytes add one. Two four-byte characters
// thus give 4 from 8 bytes. checkArena holds the name limit against these units, not bytes.
std::size_t utf16Length(const std::string& s) {
  std::size_t n = 0;
  for (const char ch : s) {
    // Plain char may be signed, and then no byte would compare as 0xF0 or more.
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// A rejected input is a valid outcome and passes. A failed ASSERT leaves only this function, so
// the calling loop goes on to its next input.
void checkArena(const std::optional<ArenaDef>& d, const std::string& input) {
  if (!d) return;
  ASSERT_LE(utf16Length(d->name), MaxArenaName) << input;
  ASSERT_FALSE(d->name.empty()) << input;
  ASSERT_FALSE(d->bg.empty()) << input;
  ASSERT_GE(d->waves.size(), 1u) << input;
  ASSERT_LE(d->waves.size(), MaxWaves) << input;
  for (const PlatformDef& p : d->platforms) {
    ASSERT_GE(p.w, MinPlatformW) << input;
    ASSERT_GE(p.h, MinPlatformH) << input;
  }
  for (const PitDef& p : d->pits) {
    ASSERT_GE(p.w, MinPitW) << input;
    ASSERT_GE(p.h, MinPitH) << input;
  }
  for (const Wave& w : d->waves) {
    for (const WaveSpawn& s : w) ASSERT_TRUE(isEnemyKind(s.kind)) << input;
  }
  // Accepted records survive their own text unchanged.
  const std::optional<ArenaDef> again = parseArenaText(arenaText(*d));
  ASSERT_TRUE(again) << input;
  ASSERT_EQ(*again, *d) << input;
}

// Takes a plain SaveData, because normalizeSave returns one even for junk, which must end up
// inside the limits too.
void checkSave(const SaveData& s, const std::string& input) {
  ASSERT_EQ(s.version, 2);
  ASSERT_GE(s.difficulty, 1) << input;
  ASSERT_LE(s.difficulty, 10) << input;
  ASSERT_TRUE(isKillGoal(s.lastKillGoal)) << input;
  ASSERT_TRUE(isAiCount(s.lastAiCount)) << input;
  ASSERT_FALSE(s.unlocked.empty()) << input;
  ASSERT_FALSE(s.lastMapId.empty()) << input;
  const std::string text = dumpJson(saveToJson(s));
  ASSERT_EQ(normalizeSave(parseJson(text)), s) << input;
}

TEST(NormalizerFuzz, RandomValues) {
  JsonFuzzer f(20240611);
  int accepted = 0;
  for (int i = 0; i < 6000; ++i) {
    // Through text first: values reach the normalisers parsed, so their strings are valid UTF-8.
    const Json v = parseJson(dumpJson(f.value(4)));
    const std::string input = dumpJson(v);
    const std::optional<ArenaDef> d = normalizeArena(v);
    accepted += d.has_value();
    checkArena(d, input);
    checkSave(normalizeSave(v), input);
    const Rules r = normalizeRules(v);
    ASSERT_EQ(normalizeRules(rulesToJson(r)), r) << input;
  }
  // checkArena passes on rejected input, so without this count a normaliser that refused
  // everything would go unnoticed.
  EXPECT_GT(accepted, 0);
}

TEST(NormalizerFuzz, MutatedArenas) {
  JsonFuzzer f(7);
  std::vector<Json> seeds;
  for (const ArenaDef& d : BuiltinArenas) seeds.push_back(arenaToJson(d));
  seeds.push_back(arenaToJson(blankArena()));
  int accepted = 0;
  for (int i = 0; i < 8000; ++i) {
    // A copy, so edits do not pile up in the seeds.
    Json v = seeds[static_cast<std::size_t>(f.pick(static_cast<int>(seeds.size())))];
    f.mutate(v, 1 + f.pick(3));
    v = parseJson(dumpJson(v));
    const std::optional<ArenaDef> d = normalizeArena(v);
    accepted += d.has_value();
    checkArena(d, dumpJson(v));
  }
  EXPECT_GT(accepted, 1000); // most single edits leave a usable arena
}

TEST(NormalizerFuzz, MutatedSavesAndRules) {
  JsonFuzzer f(99);
  SaveData full = defaultSave();
  full.unlocked = {"bolt", "bomb", "frost"};
  setAllRules(full.rules, true);
  full.extra["future"] = Json::array({1, "two"});
  const Json seeds[] = {saveToJson(defaultSave()), saveToJson(full)};
  for (int i = 0; i < 6000; ++i) {
    Json v = seeds[f.pick(2)];
    f.mutate(v, 1 + f.pick(3));
    v = parseJson(dumpJson(v));
    const std::string input = dumpJson(v);
    checkSave(normalizeSave(v), input);
    // An edit may have removed the rules; then the whole save goes in, a value of another shape
    // whose result must also stay the same when normalised again.
    const Json* rules = jsonMember(v, "rules");
    const Rules r = normalizeRules(rules ? *rules : v);
    ASSERT_EQ(normalizeRules(rulesToJson(r)), r) << input;
  }
}

TEST(NormalizerFuzz, MutatedText) {
  JsonFuzzer f(4242);
  const std::string arena = arenaText(crystalVaultDef());
  const std::string save = dumpJson(saveToJson(defaultSave()));
  for (int i = 0; i < 4000; ++i) {
    const std::string a = f.mutateText(arena);
    // Damaged text goes straight in here, so parsing itself is under test; an empty result is a
    // rejection.
    checkArena(parseArenaText(a), a);
    const std::string s = f.mutateText(save);
    const Json parsed = parseJson(s);
    // Text that does not parse gives a discarded value, which leaves no save to check.
    if (!parsed.is_discarded()) checkSave(normalizeSave(parsed), s);
  }
}

} // namespace
} // namespace belvane
