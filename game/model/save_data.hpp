#pragma once
// The one record of settings and progress kept between visits, under "belvane-save" with the
// previous version under "belvane-save.bak". The shell loads it once, keeps it in memory as the
// truth and writes it back; stored values are repaired when read, never trusted.
#include "game/model/controls.hpp"
#include "game/model/json.hpp"
#include "game/model/palettes.hpp"
#include "game/model/rules.hpp"
#include "game/model/storage.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr std::string_view SaveKey = "belvane-save";
inline constexpr std::string_view SaveBackupKey = "belvane-save.bak";
inline constexpr int SaveVersion = 2;

struct SaveData {
  int version = SaveVersion;                 // format version, 2 when loaded and stored
  int difficulty = 4;                        // AI difficulty 1..10
  bool music = true;                         // music on
  bool sfx = true;                           // sound effects on
  bool shake = true;                         // screen shake on
  int highestFloor = 1;                      // highest floor reached
  std::vector<std::string> unlocked{"bolt"}; // arrow kinds unlocked so far
  long long bestScore = 0;                   // points
  long long ascentScore = 0;                 // score of the climb in progress
  int ascentFloor = 1;                       // floor of the climb in progress
  std::string lastMode = "ascent";           // mode last started
  std::string lastMapId = "duel";            // map id last played
  int lastKillGoal = 10;                     // one of KillGoals
  int lastAiCount = 1;                       // one of AiCounts
  long long p1Wins = 0;                      // matches won by slot 0
  long long p2Wins = 0;                      // matches won by a human slot 1
  long long aiWins = 0;                      // matches won by an AI rival
  Rules rules;                               // mutator switches
  bool rumble = true;                        // pads with an actuator rumble on hits and kills
  bool killReplay = true;                    // a duel's deciding kill plays again, slowed
  ColourVision colourVision = ColourVision::Default; // the archers' palette
  bool shapeMarks = false; // slots' shapes shown; a record without it takes the palette's default
  Controls controls = defaultControls(); // key and pad bindings, touch stick aim
  Json extra = Json::object();           // stored keys beyond these, written back as read

  bool operator==(const SaveData&) const = default;
};

// A fresh copy of the defaults.
SaveData defaultSave();

// Repairs a parsed stored value: defaults laid under it, difficulty clamped, rules, map id,
// kill goal and AI count checked. A value of the wrong type for a typed field takes the default.
SaveData normalizeSave(const Json& value);

// The record as stored (known keys in table order, then the extra keys), version 2.
Json saveToJson(const SaveData& save);

// The stored record; a corrupt one falls back to the backup, then to the defaults. Never fails.
SaveData loadSave(Storage& storage);
// Moves the current stored text to the backup key and writes the record; errors are swallowed.
void storeSave(Storage& storage, const SaveData& save);

} // namespace belvane
