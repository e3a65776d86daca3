#include "game/render/sheet_filters.hpp"

#include "game/model/constants.hpp"
#include "game/model/json.hpp"
#include "game/render/picture_list.hpp"

namespace belvane {

std::vector<SheetFilter> knownSheetFilters() {
  std::vector<SheetFilter> out;
  for (std::string_view sheet : {"p1-idle", "p1-run", "p1-jump", "p1-shoot"}) {
    for (const PlayerColor& colour : PlayerColors)
      out.push_back({sheetIndex(sheet), colour.filter});
    out.push_back({sheetIndex(sheet), ArcherFlashFilter});
  }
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
