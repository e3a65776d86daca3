#pragma once
// Map ids: one text id names every arena that can be chosen ("tour", "duel", "random",
// "floor-1".."floor-5", the designer templates "crystal", "crypt", "blank", or a stored map's
// id). Here are the map picker's list, the Shuffle choice and the resolution of an id to a
// definition that the shell plays.
#include "game/model/arena.hpp"
#include "game/model/random_source.hpp"
#include "game/model/storage.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

// Mode kinds of the map picker: "ascent" for the climb, "duel" for every duel mode.
inline constexpr std::string_view AscentKind = "ascent";
inline constexpr std::string_view DuelKind = "duel";

// "ascent" for the climb's mode id, "duel" for every other mode.
std::string_view modeKind(std::string_view mode);

// One row of the map picker.
struct MapChoice {
  std::string id;
  std::string name;
  std::string group; // "start", "official" or "yours"
  std::string blurb; // one-line description
  bool operator==(const MapChoice&) const = default;
};

// "tour" for "ascent", "duel" otherwise.
std::string defaultMapId(std::string_view kind);
std::vector<MapChoice> mapChoices(Storage& storage, std::string_view kind);
// floor-1..floor-5, "duel" in duels, then every stored map; one drawn with equal chance.
std::string randomMapId(Storage& storage, std::string_view kind, const RandomSource& random);
// A copy of the arena of an id, or none (then the built-in rule applies).
std::optional<ArenaDef> resolveMap(Storage& storage, std::string_view id);
// The floor of a "floor-" id clamped to 1..5; 1 for every other id.
int floorOfMapId(std::string_view id);

} // namespace belvane
