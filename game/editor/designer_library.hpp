#pragma once
// The designer's steps against the map library: saving the arena being edited, deleting a
// stored map, and opening a stored map or a starting template. The panel's buttons call these
// through the shell; the library itself (map_library.hpp) keeps no state in memory.
#include "game/editor/level_editor.hpp"
#include "game/model/json.hpp"
#include "game/model/random_source.hpp"
#include "game/model/storage.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

// Status notes of the library steps when storage lets the player down.
inline constexpr std::string_view NotSavedNote = "Not saved — storage is full";
inline constexpr std::string_view NotDeletedNote = "Not deleted — storage failed";
inline constexpr std::string_view SetAsideNote = "Unreadable old maps kept aside";

// The save step: the map id is the editor's id or a new one (which the editor then keeps); the
// arena's name becomes the name field's text without surrounding blanks, or "Untitled"; the
// export is stored under that id at `nowMs`; the editor is no longer dirty. Returns the id, or
// "" when storage refused the write: the arena then stays dirty and the status note says so.
std::string saveDesign(LevelEditor& editor, Storage& storage, std::string_view nameField,
                       double nowMs, const RandomSource& random);

// A map taken out of the library by a delete, kept so that it can be put back.
struct BinnedMap {
  std::string id;
  Json stored;                  // the entry exactly as it was stored
  std::size_t index = 0;        // its place in the stored list
  bool wasOpen = false;         // it was the map open in the editor
  std::uint32_t generation = 0; // the editor's arena generation at the delete
};

// Drops the stored map; when it is the one open, the next save stores a new map. Returns what
// was taken out, none when no such map was stored or storage refused the write.
std::optional<BinnedMap> deleteDesign(LevelEditor& editor, Storage& storage,
                                      std::string_view mapId);

// Puts a deleted map back in its place, unless a map of its id has been stored since; when it
// was the one open and the editor still holds that arena without an id, the editor takes its id
// again. False when storage refused the write.
bool restoreDesign(LevelEditor& editor, Storage& storage, const BinnedMap& binned);

// Opens a stored map under its id; false (nothing changes) when there is no such map or its
// stored arena cannot be read.
bool openStoredMap(LevelEditor& editor, Storage& storage, std::string_view mapId);

// Opens a starting template (templateArenas) as a new, unsaved map; false for an unknown id.
bool openTemplate(LevelEditor& editor, std::string_view templateId);

// Text without the blanks around it (spaces, tabs, line breaks).
std::string_view trimBlanks(std::string_view text);

} // namespace belvane
