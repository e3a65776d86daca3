/*
 * Keeps the player's arenas as one JSON text in storage. Each change is a full round trip:
 * readLibrary parses the text, saveMap or deleteMap edits the raw JSON array, and writeLibrary
 * stores the whole again. Because edits work on raw entries rather than on MapEntry values,
 * entries that listMaps skips survive a save. Text that could not be read travels along in the
 * MapLibrary, which is how writeLibrary knows to move it aside first.
 */
#include "game/model/map_library.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace belvane {

namespace {
bool hasId(const Json& entry, std::string_view id) {
  const Json* v = jsonMember(entry, "id");
  return v && v->is_string() && v->get_ref<const std::string&>() == id;
}
} // namespace

MapLibrary readLibrary(Storage& storage) {
  MapLibrary library;
  const StorageRead read = storage.get(MapsKey);
  if (!read.found() || read.text.find_first_not_of(" \t\r\n") == std::string::npos) {
    return library;
  }
  const Json parsed = parseJson(read.text);
  // Text that is not JSON parses to a discarded value, which is no object, so it ends up as
  // unreadable just like JSON without a "maps" array.
  const Json* maps = jsonMember(parsed, "maps");
  if (maps && maps->is_array()) {
    library.maps = *maps;
  } else {
    library.unreadable = read.text;
  }
  return library;
}

namespace {

// Moves unreadable library text to the first side key that is free (or already holds it).
bool setAside(Storage& storage, const std::string& text) {
  for (int n = 1; n <= 9; ++n) {
    std::string key(MapsUnreadableKey);
    if (n > 1) {
      key += '.';
      key += char('0' + n);
    }
    const StorageRead held = storage.get(key);
    // The same text may already be here from an earlier change whose final write failed; reusing
    // that copy keeps retries from filling the side keys. A key holding other text is passed over
    // for the next one.
    if (held.found() && held.text == text) return true;
    if (held.status == StorageRead::Status::missing) return storage.set(key, text);
    if (held.status == StorageRead::Status::failed) return false;
  }
  return false;
}

} // namespace

LibraryWrite writeLibrary(Storage& storage, const MapLibrary& library) {
  LibraryWrite result;
  if (library.unreadable) {
    // The copy must succeed before the main key is overwritten, as that key may hold the only copy
    // of the text. If the later write fails, the result has setAside true and stored false.
    if (!setAside(storage, *library.unreadable)) return result;
    result.setAside = true;
  }
  Json out = Json::object();
  out["version"] = 1;
  out["maps"] = library.maps.is_array() ? library.maps : Json::array();
  result.stored = storage.set(MapsKey, dumpJson(out));
  return result;
}

Json mapEntryToJson(const MapEntry& entry) {
  Json o = Json::object();
  o["id"] = entry.id;
  o["name"] = entry.name;
  if (entry.updated) o["updated"] = jsonNumber(*entry.updated);
  o["def"] = entry.def;
  return o;
}

std::optional<MapEntry> mapEntryFromJson(const Json& value) {
  const Json* id = jsonMember(value, "id");
  if (!id || !id->is_string()) return std::nullopt;
  MapEntry entry;
  entry.id = id->get<std::string>();
  const Json* name = jsonMember(value, "name");
  if (name && name->is_string()) entry.name = name->get<std::string>();
  // A time that is not a number reads as none, so the entry still loads and sorts last.
  if (const Json* updated = jsonMember(value, "updated")) entry.updated = jsonDouble(*updated);
  if (const Json* def = jsonMember(value, "def")) entry.def = *def;
  return entry;
}

std::vector<MapEntry> listMaps(Storage& storage) {
  const MapLibrary library = readLibrary(storage);
  std::vector<MapEntry> list;
  for (const Json& v : library.maps) {
    if (std::optional<MapEntry> entry = mapEntryFromJson(v)) list.push_back(std::move(*entry));
  }
  std::stable_sort(list.begin(), list.end(), [](const MapEntry& a, const MapEntry& b) {
    // Two entries without a time compare false both ways and so count as equal, as the sort
    // requires. Times 5, none, 9 come out as 9, 5, none.
    if (!b.updated) return a.updated.has_value();
    if (!a.updated) return false;
    return *a.updated > *b.updated;
  });
  return list;
}

LibraryWrite saveMap(Storage& storage, const MapEntry& entry, double nowMs) {
  MapLibrary library = readLibrary(storage);
  MapEntry stored = entry;
  stored.updated = nowMs;
  Json value = mapEntryToJson(stored);
  // Only the first entry with the id is replaced, and it keeps its position in the array.
  auto it = std::find_if(library.maps.begin(), library.maps.end(),
                         [&](const Json& e) { return hasId(e, entry.id); });
  if (it != library.maps.end()) {
    *it = std::move(value);
  } else {
    library.maps.push_back(std::move(value));
  }
  return writeLibrary(storage, library);
}

LibraryWrite deleteMap(Storage& storage, std::string_view id) {
  MapLibrary library = readLibrary(storage);
  Json kept = Json::array();
  for (const Json& e : library.maps) {
    if (!hasId(e, id)) kept.push_back(e);
  }
  library.maps = std::move(kept);
  return writeLibrary(storage, library);
}

std::string newMapId(double nowMs, const RandomSource& random) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  double t = std::floor(nowMs);
  // Written as a negation so that NaN also becomes 0. With the upper cap below, the value always
  // fits the integer it is cast to.
  if (!(t > 0)) t = 0;
  if (t > 9007199254740991.0) t = 9007199254740991.0;
  auto ms = static_cast<unsigned long long>(t);
  std::string time;
  // Digits come out lowest first, so each goes in at the front: 1295 gives "z", then "zz". The
  // body runs once even for 0, which yields "0".
  do {
    time.insert(time.begin(), digits[ms % 36]);
    ms /= 36;
  } while (ms > 0);
  std::string id = "m" + time;
  for (int i = 0; i < 4; ++i) id.push_back(digits[randomIndex(random, 36)]);
  return id;
}

} // namespace belvane
