/*
 * Turns the save record into JSON and back, and moves it between the main and backup keys. Loading
 * parses the stored text, then normalizeSave starts from the defaults and lets each known key
 * replace its field after a check. Storing writes the fields first and then the unknown keys that
 * were kept in extra. A new field needs a branch in normalizeSave and a line in saveToJson;
 * without the branch its stored value lands in extra and the field keeps its default.
 */
#include "game/model/save_data.hpp"

#include "game/model/builtin_arenas.hpp"
#include "game/model/constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace belvane {

namespace {

// JavaScript's Number() of a stored value, for fields stored as text by older pages: numbers
// as they are, decimal text parsed whole, booleans 1/0, null 0, anything else NaN.
double readAsNumber(const Json& v) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_null()) return 0;
  if (!v.is_string()) return nan;
  const std::string& s = v.get_ref<const std::string&>();
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return 0;
  const auto last = s.find_last_not_of(" \t\n\r\f\v");
  const std::string text = s.substr(first, last - first + 1);
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // The parse must end exactly at the end of the trimmed text: "20" is used up whole and gives 20,
  // while "20px" stops early and becomes NaN.
  if (end != text.c_str() + text.size()) return nan;
  return d;
}

// Drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3. NaN has to leave first,
// because clamp would pass it through and casting it to an integer is undefined. The wider limit
// is 2^53 - 1, up to which a double holds each whole number exactly.
template <class Int>
Int clampToInt(double d, Int fallback) {
  if (std::isnan(d)) return fallback;
  // Bounds well inside both int and long long so the conversion is always defined.
  const double limit = std::is_same_v<Int, int> ? 2147483647.0 : 9007199254740991.0;
  return static_cast<Int>(std::clamp(std::trunc(d), -limit, limit));
}

// A value of another type leaves the field as it was, which during normalizeSave means the default
// from SaveData. The two readers below work the same way.
template <class Int>
void readInt(const Json& v, Int& field) {
  if (v.is_number()) field = clampToInt<Int>(v.get<double>(), field);
}

void readBool(const Json& v, bool& field) {
  if (v.is_boolean()) field = v.get<bool>();
}

void readText(const Json& v, std::string& field) {
  if (v.is_string()) field = v.get<std::string>();
}

} // namespace

SaveData defaultSave() {
  return SaveData{};
}

SaveData normalizeSave(const Json& value) {
  SaveData s;
  if (!value.is_object()) return s;
  for (const auto& [key, v] : value.items()) {
    if (key == "version") {
      // always 2
    } else if (key == "difficulty") {
      const double d = v.is_number() ? v.get<double>() : 0;
      // The range is applied before the conversion: 12.7 is cut to 12 and becomes 10, and 0
      // becomes 1.
      s.difficulty = clampToInt<int>(std::clamp(std::trunc(d), 1.0, 10.0), 1);
    } else if (key == "music") {
      readBool(v, s.music);
    } else if (key == "sfx") {
      readBool(v, s.sfx);
    } else if (key == "shake") {
      readBool(v, s.shake);
    } else if (key == "rumble") {
      readBool(v, s.rumble);
    } else if (key == "killReplay") {
      readBool(v, s.killReplay);
    } else if (key == "colourVision") {
      const std::optional<ColourVision> vision =
          v.is_string() ? colourVisionFromId(v.get_ref<const std::string&>()) : std::nullopt;
      s.colourVision = vision.value_or(ColourVision::Default);
    } else if (key == "shapeMarks") {
      // read below, once the palette is known
    } else if (key == "highestFloor") {
      readInt(v, s.highestFloor);
    } else if (key == "unlocked") {
      std::vector<std::string> kinds;
      if (v.is_array()) {
        for (const Json& k : v) {
          if (k.is_string()) kinds.push_back(k.get<std::string>());
        }
      }
      // Entries that are not text were dropped above. If nothing remains, "bolt" is put back, so
      // the list is not left empty.
      s.unlocked = kinds.empty() ? std::vector<std::string>{"bolt"} : std::move(kinds);
    } else if (key == "bestScore") {
      readInt(v, s.bestScore);
    } else if (key == "ascentScore") {
      readInt(v, s.ascentScore);
    } else if (key == "ascentFloor") {
      // The climb resumes on this floor: only floors that exist.
      readInt(v, s.ascentFloor);
      s.ascentFloor = std::clamp(s.ascentFloor, 1, int(BuiltinArenas.size()));
    } else if (key == "lastMode") {
      readText(v, s.lastMode);
    } else if (key == "lastMapId") {
      // Checks only that the id is non-empty text, not that a map with that id exists.
      s.lastMapId = v.is_string() && !v.get_ref<const std::string&>().empty() ? v.get<std::string>()
                                                                              : std::string("duel");
    } else if (key == "lastKillGoal") {
      const double goal = readAsNumber(v);
      // The goal is tested as a double, so the cast runs only on a value that isKillGoal accepted;
      // NaN from unreadable text is passed to that test as well.
      s.lastKillGoal = isKillGoal(goal) ? static_cast<int>(goal) : 10;
    } else if (key == "lastAiCount") {
      // The text "2" counts as 2 here. Any other value gives 1, including NaN, which compares
      // unequal to everything.
      s.lastAiCount = readAsNumber(v) == 2 ? 2 : 1;
    } else if (key == "p1Wins") {
      readInt(v, s.p1Wins);
    } else if (key == "p2Wins") {
      readInt(v, s.p2Wins);
    } else if (key == "aiWins") {
      readInt(v, s.aiWins);
    } else if (key == "rules") {
      s.rules = normalizeRules(v);
    } else if (key == "controls") {
      s.controls = normalizeControls(v);
    } else {
      // Kept untouched so that loading and storing again does not lose keys this code does not
      // know.
      s.extra[key] = v;
    }
  }
  // The marks' switch follows the palette until the player sets it.
  const Json* marks = jsonMember(value, "shapeMarks");
  // With "redGreen" and no stored boolean the marks come on; a stored false keeps them off
  // whatever the palette.
  s.shapeMarks =
      marks && marks->is_boolean() ? marks->get<bool>() : shapeMarksByDefault(s.colourVision);
  return s;
}

Json saveToJson(const SaveData& save) {
  Json o = Json::object();
  // The constant is written rather than save.version, so the value of that member does not reach
  // the stored record.
  o["version"] = SaveVersion;
  o["difficulty"] = save.difficulty;
  o["music"] = save.music;
  o["sfx"] = save.sfx;
  o["shake"] = save.shake;
  o["highestFloor"] = save.highestFloor;
  o["unlocked"] = save.unlocked;
  o["bestScore"] = save.bestScore;
  o["ascentScore"] = save.ascentScore;
  o["ascentFloor"] = save.ascentFloor;
  o["lastMode"] = save.lastMode;
  o["lastMapId"] = save.lastMapId;
  o["lastKillGoal"] = save.lastKillGoal;
  o["lastAiCount"] = save.lastAiCount;
  o["p1Wins"] = save.p1Wins;
  o["p2Wins"] = save.p2Wins;
  o["aiWins"] = save.aiWins;
  o["rules"] = rulesToJson(save.rules);
  o["rumble"] = save.rumble;
  o["killReplay"] = save.killReplay;
  o["colourVision"] = colourVisionId(save.colourVision);
  o["shapeMarks"] = save.shapeMarks;
  o["controls"] = controlsToJson(save.controls);
  if (save.extra.is_object()) {
    for (const auto& [key, v] : save.extra.items()) {
      // A known key wins over an extra one of the same name, so leftovers cannot overwrite a field
      // written above.
      if (!o.contains(key)) o[key] = v;
    }
  }
  return o;
}

namespace {

// A stored save that can be read: JSON text of an object. Anything else (not JSON, too deep,
// null, a number, a list) is unreadable, and the backup stands in for it.
std::optional<Json> readableSave(const StorageRead& read) {
  if (!read.found()) return std::nullopt;
  Json parsed = parseJson(read.text);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

} // namespace

// A missing main record gives the defaults at once, without a look at the backup. The backup is
// read only when the main read failed or its text is not a JSON object. Whichever record is used
// passes through normalizeSave, so callers get checked fields from either key.
SaveData loadSave(Storage& storage) {
  const StorageRead main = storage.get(SaveKey);
  if (main.status == StorageRead::Status::missing) return defaultSave();
  if (const std::optional<Json> parsed = readableSave(main)) return normalizeSave(*parsed);
  if (const std::optional<Json> parsed = readableSave(storage.get(SaveBackupKey))) {
    return normalizeSave(*parsed);
  }
  return defaultSave();
}

void storeSave(Storage& storage, const SaveData& save) {
  // An unreadable save never replaces the backup: that may be the progress the player has.
  const StorageRead previous = storage.get(SaveKey);
  // The backup is set first, from the text read above, so the last readable record is copied
  // before the main key is overwritten.
  if (readableSave(previous)) storage.set(SaveBackupKey, previous.text);
  storage.set(SaveKey, dumpJson(saveToJson(save)));
}

} // namespace belvane
