/*
 * Carries arenas between a LevelEditor and the stored map library. Library work reads or writes
 * through the given Storage, and the link between the two sides is `editor.id`: saving fills it,
 * deleting the open map clears it, and restoring may give it back. A refused write is reported
 * through the editor's status note and the return value, not by an exception raised here.
 */
#include "game/editor/designer_library.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/arena_templates.hpp"
#include "game/model/map_library.hpp"

#include <algorithm>

namespace belvane {

std::string_view trimBlanks(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string saveDesign(LevelEditor& editor, Storage& storage, std::string_view nameField,
                       double nowMs, const RandomSource& random) {
  // The id stays with the editor even when the write below is refused, so a second try saves under
  // the same id.
  if (!editor.id) editor.id = newMapId(nowMs, random);
  const std::string_view name = trimBlanks(nameField);
  editor.setName(name.empty() ? std::string_view("Untitled") : name);
  MapEntry entry;
  entry.id = *editor.id;
  entry.name = editor.def.name;
  // Exported after setName, so the stored arena carries the same name as its entry.
  entry.def = arenaToJson(editor.exportArena());
  const LibraryWrite write = saveMap(storage, entry, nowMs);
  if (!write.stored) {
    // The arena stays unsaved, and the player is told.
    editor.note(NotSavedNote);
    return {};
  }
  if (write.setAside) editor.note(SetAsideNote);
  editor.dirty = false;
  return *editor.id;
}

namespace {

// The place of the first stored entry with that id, or none.
std::optional<std::size_t> storedIndex(const MapLibrary& library, std::string_view mapId) {
  for (std::size_t i = 0; i < library.maps.size(); ++i) {
    const std::optional<MapEntry> entry = mapEntryFromJson(library.maps[i]);
    if (entry && entry->id == mapId) return i;
  }
  return std::nullopt;
}

} // namespace

std::optional<BinnedMap> deleteDesign(LevelEditor& editor, Storage& storage,
                                      std::string_view mapId) {
  // Read before the delete, since the binned entry and its index must come from the list as it
  // still stood.
  const MapLibrary before = readLibrary(storage);
  const std::optional<std::size_t> at = storedIndex(before, mapId);
  const LibraryWrite write = deleteMap(storage, mapId);
  if (!write.stored) {
    editor.note(NotDeletedNote);
    return std::nullopt;
  }
  if (write.setAside) editor.note(SetAsideNote);
  const bool wasOpen = editor.id && *editor.id == mapId;
  // Without an id the arena stays open for editing, and saveDesign will give it a new one.
  if (wasOpen) editor.id.reset();
  if (!at) return std::nullopt;
  return BinnedMap{std::string(mapId), before.maps[*at], *at, wasOpen, editor.generation};
}

bool restoreDesign(LevelEditor& editor, Storage& storage, const BinnedMap& binned) {
  MapLibrary library = readLibrary(storage);
  if (!storedIndex(library, binned.id)) {
    // The list may have shrunk since the delete: index 5 in a list of 3 becomes 3, which appends.
    const std::size_t at = std::min(binned.index, library.maps.size());
    library.maps.insert(library.maps.begin() + std::ptrdiff_t(at), binned.stored);
    const LibraryWrite write = writeLibrary(storage, library);
    if (!write.stored) {
      editor.note(NotSavedNote);
      return false;
    }
  }
  // The generation changes when another arena is loaded, so a matching one keeps this id from
  // landing on a different arena.
  if (binned.wasOpen && !editor.id && editor.generation == binned.generation) {
    editor.id = binned.id;
  }
  return true;
}

bool openStoredMap(LevelEditor& editor, Storage& storage, std::string_view mapId) {
  for (const MapEntry& entry : listMaps(storage)) {
    if (entry.id != mapId) continue;
    const std::optional<ArenaDef> def = normalizeArena(entry.def);
    if (!def) return false;
    editor.load(*def, entry.id);
    return true;
  }
  return false;
}

bool openTemplate(LevelEditor& editor, std::string_view templateId) {
  for (const ArenaTemplate& t : templateArenas()) {
    if (t.id != templateId) continue;
    editor.load(t.def, std::nullopt);
    return true;
  }
  return false;
}

} // namespace belvane
