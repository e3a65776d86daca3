/*
 * Collects the sheet and filter pairs in one list, from which the JSON is also built. The pairs
 * repeat choices made in the renderers, so a new tint or enemy sheet has to be added here as well
 * to be made ahead of need.
 */
#include "game/render/sheet_filters.hpp"

#include "game/model/json.hpp"
#include "game/model/palettes.hpp"
#include "game/render/picture_list.hpp"

#include <algorithm>

namespace belvane {

std::vector<SheetFilter> knownSheetFilters() {
  std::vector<SheetFilter> out;
  for (std::string_view sheet : {"p1-idle", "p1-run", "p1-jump", "p1-shoot"}) {
    // Every palette's tints: the player may switch palettes between matches.
    for (ColourVision vision : ColourVisions) {
      for (const PlayerColor& colour : playerColors(vision)) {
        const SheetFilter pair{sheetIndex(sheet), colour.filter};
        // Colours that share a filter would repeat a pair, so one already listed is skipped.
        if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
      }
    }
    out.push_back({sheetIndex(sheet), ArcherFlashFilter});
  }
  // Rivals are drawn from the skeleton sheet, so no other sheet needs their tint.
  out.push_back({sheetIndex("skeleton"), RivalTint});
  for (std::string_view sheet : {"slime", "bat", "skeleton", "imp", "golem"}) {
    out.push_back({sheetIndex(sheet), EnemyFlashFilter});
    out.push_back({sheetIndex(sheet), KingTint});
  }
  return out;
}

std::string knownSheetFiltersJson() {
  Json out = Json::array();
  for (const SheetFilter& f : knownSheetFilters()) out.push_back({f.sheet, std::string(f.filter)});
  return out.dump();
}

} // namespace belvane
