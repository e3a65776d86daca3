#pragma once
// The library of designed arenas stored under "belvane-maps": no state in memory, every
// operation reads the stored text afresh and every change writes it back whole. Unreadable
// stored text reads as an empty library, and is moved to a side key before the first write
// over it, so no map is lost to a damaged library; a change reports whether it was stored.
#include "game/model/json.hpp"
#include "game/model/random_source.hpp"
#include "game/model/storage.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr std::string_view MapsKey = "belvane-maps";
// Where unreadable library text goes ("belvane-maps.unreadable", then ".2" to ".9").
inline constexpr std::string_view MapsUnreadableKey = "belvane-maps.unreadable";

// One stored arena. `def` is kept as stored and normalised whenever it is played or loaded.
struct MapEntry {
  std::string id;                // unique within the library; made by newMapId
  std::string name;              // the arena's name when it was saved
  std::optional<double> updated; // ms since the Unix epoch of the last save
  Json def;                      // the ArenaDef, normalised when saved
};

// The stored object. Entries are kept exactly as stored (also ones this version cannot read),
// so rewriting the library after a change loses nothing.
struct MapLibrary {
  int version = 1;
  Json maps = Json::array();
  std::optional<std::string> unreadable; // stored text that is no library, kept before a write
};

// What a change to the library did.
struct LibraryWrite {
  bool stored = false;   // the changed library is in storage
  bool setAside = false; // unreadable text under the key was first moved to a side key
};

MapLibrary readLibrary(Storage& storage);
// Writes the library, first moving unreadable text it was read from to a free side key; when
// no side key takes it, nothing is written.
LibraryWrite writeLibrary(Storage& storage, const MapLibrary& library);

// The readable stored entries (objects with a text id), newest first; entries without an
// `updated` time come last, and entries with equal times keep their stored order.
std::vector<MapEntry> listMaps(Storage& storage);
// Stores the entry with `updated` = nowMs, replacing an entry of the same id in its place or
// appending.
LibraryWrite saveMap(Storage& storage, const MapEntry& entry, double nowMs);
// Drops every entry with that id and writes the library back.
LibraryWrite deleteMap(Storage& storage, std::string_view id);
// "m", the time in ms in base 36, then four random base-36 characters.
std::string newMapId(double nowMs, const RandomSource& random);

// The JSON form of an entry (keys id, name, updated, def).
Json mapEntryToJson(const MapEntry& entry);
// An entry read from a stored value; nullopt when it is not an object with a text id.
std::optional<MapEntry> mapEntryFromJson(const Json& value);

} // namespace belvane
