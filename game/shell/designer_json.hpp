#pragma once
// What the designer panel reads of the editor and the map library, as JSON text for the page:
// the editor's state each time the panel draws, and the arena lists when it opens and after
// each save or delete.
#include "game/editor/level_editor.hpp"
#include "game/model/storage.hpp"

#include <string>

namespace belvane {

// tool, wave, wrapY, name, bg, theme, mirror, showGrid, spawnSlot, enemyKind, dirty, id,
// selected ({t, i} or null), plat (the selected platform's kind, w, h, trap, or null), drawing
// ({w, h} or null), status (the note while it shows, else ""), issues, stats.
std::string designerJson(const LevelEditor& editor);

// {x, y, w, h}: where the latest tick drew the arena, CSS pixels from the canvas's corner (tests
// and tools aim the pointer with it).
std::string designerArenaJson(const LevelEditor& editor);

// templates: [{id, name}] of templateArenas; maps: [{id, name, updated}] newest first.
std::string designerListsJson(Storage& storage);

} // namespace belvane
