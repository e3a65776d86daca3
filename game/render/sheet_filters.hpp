#pragma once
// The filters the renderers draw sprite sheets through: player colours and the archers' hit
// flash, the enemies' flash and the rival and king tints. The page keeps a filtered copy of a
// sheet per filter and makes each one when first drawn; it also makes the ones listed here ahead
// of need, in idle time, so that the first hit of a match does not wait for a copy.
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

inline constexpr std::string_view ArcherFlashFilter = "brightness(2.2)";
inline constexpr std::string_view EnemyFlashFilter = "brightness(2.4)";
inline constexpr std::string_view KingTint = "hue-rotate(-20deg) saturate(1.4) brightness(1.15)";
inline constexpr std::string_view RivalTint = "hue-rotate(-30deg) saturate(1.2)";

struct SheetFilter {
  int sheet; // display-list picture index
  std::string_view filter;
  bool operator==(const SheetFilter&) const = default;
};

// Every (sheet, filter) pair the renderers can draw, archers' first (in every palette).
std::vector<SheetFilter> knownSheetFilters();

// The same as JSON, [[sheet, "filter"], ...], for the page.
std::string knownSheetFiltersJson();

} // namespace belvane
