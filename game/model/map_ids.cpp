/*
 * Builds the rows of the map picker and turns a chosen id into an arena. Nothing is cached: stored
 * maps come from listMaps on each call, so a saved or deleted map counts from the next call on.
 * Floor ids count from 1 while the table of built-in arenas counts from 0, and floorId and
 * resolveMap each shift by one between them. Fixed ids are matched before stored ones, so a stored
 * map under a fixed id would not be reached by resolveMap.
 */
#include "game/model/map_ids.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/builtin_arenas.hpp"
#include "game/model/map_library.hpp"

#include <algorithm>

namespace belvane {

namespace {
constexpr std::string_view FloorPrefix = "floor-";

// The number of a "floor-" id made of digits only (capped so it cannot overflow); nullopt for
// every other id.
std::optional<long long> floorNumber(std::string_view id) {
  // An id that is just the prefix has no digits and is refused here, so the loop below runs at
  // least once.
  if (id.size() <= FloorPrefix.size() || id.substr(0, FloorPrefix.size()) != FloorPrefix) {
    return std::nullopt;
  }
  long long n = 0;
  for (const char c : id.substr(FloorPrefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once at the cap, n stays there whatever digits follow, so an id of any length is read
    // without overflow; "floor-12" goes 1, then 12.
    n = std::min(1000000LL, n * 10 + (c - '0'));
  }
  return n;
}

std::string floorId(std::size_t index) {
  return std::string(FloorPrefix) + std::to_string(index + 1);
}
} // namespace

std::string_view modeKind(std::string_view mode) {
  return mode == AscentKind ? AscentKind : DuelKind;
}

std::string defaultMapId(std::string_view kind) {
  return kind == AscentKind ? "tour" : "duel";
}

std::vector<MapChoice> mapChoices(Storage& storage, std::string_view kind) {
  const bool ascent = kind == AscentKind;
  std::vector<MapChoice> list;
  if (ascent) {
    list.push_back({"tour", "The climb", "start", "Five arenas. Clear every wave."});
    list.push_back({"random", "Shuffle", "start", "A random official floor."});
  } else {
    list.push_back({"duel", "Crystal", "start", "The vault. Default arena."});
    list.push_back({"random", "Shuffle", "start", "A random arena."});
  }
  for (std::size_t i = 0; i < BuiltinArenas.size(); ++i) {
    if (!ascent && i == 0) continue; // the same arena as "duel"
    const ArenaDef& def = BuiltinArenas[i];
    list.push_back(
        {floorId(i), def.name, "official", def.wrapY ? "Pits wrap you back in" : "Official floor"});
  }
  for (const MapEntry& entry : listMaps(storage)) {
    list.push_back({entry.id, entry.name, "yours", "Your design"});
  }
  return list;
}

std::string randomMapId(Storage& storage, std::string_view kind, const RandomSource& random) {
  std::vector<std::string> candidates;
  for (std::size_t i = 0; i < BuiltinArenas.size(); ++i) candidates.push_back(floorId(i));
  if (kind != AscentKind) candidates.push_back("duel");
  for (const MapEntry& entry : listMaps(storage)) candidates.push_back(entry.id);
  return candidates[static_cast<std::size_t>(
      randomIndex(random, static_cast<int>(candidates.size())))];
}

std::optional<ArenaDef> resolveMap(Storage& storage, std::string_view id) {
  if (id.empty() || id == "tour" || id == "duel" || id == "random") return std::nullopt;
  if (id == "crystal") return crystalVaultDef();
  if (id == "crypt") return rimeCryptDef();
  if (id == "blank") return blankArena();
  if (const std::optional<long long> n = floorNumber(id)) {
    // Numbers outside the range give no arena here, whereas floorOfMapId pulls them in: "floor-0"
    // becomes 1 and "floor-9" becomes 5.
    if (*n < 1 || *n > 5) return std::nullopt;
    return BuiltinArenas[static_cast<std::size_t>(*n - 1)];
  }
  for (const MapEntry& entry : listMaps(storage)) {
    // The stored definition is raw JSON, so it is normalised on every resolve before anything
    // plays it.
    if (entry.id == id) return normalizeArena(entry.def);
  }
  return std::nullopt;
}

int floorOfMapId(std::string_view id) {
  const std::optional<long long> n = floorNumber(id);
  if (!n) return 1;
  return static_cast<int>(std::clamp(*n, 1LL, 5LL));
}

} // namespace belvane
