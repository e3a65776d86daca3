/*
 * Answers lookups in the constant tables by scanning or by a checked index; an unlisted number
 * such as 10.5 matches no setting.
 */
#include "game/model/constants.hpp"

#include "game/model/kind_table.hpp"

#include <algorithm>

namespace belvane {

const ArrowSpec* findArrowSpec(std::string_view kind) {
  return findKindRow(ArrowTable, kind);
}

std::span<const std::string_view> unlocksForFloor(int floor) {
  if (floor < 1 || floor > static_cast<int>(UnlocksByFloor.size())) return {};
  return UnlocksByFloor[static_cast<std::size_t>(floor - 1)].list();
}

const FloorThemeColors& floorTheme(int index) {
  const int n = static_cast<int>(FloorThemes.size());
  // In C++ the remainder of a negative number is negative, hence the second step: -1 gives -1,
  // then 4, the last theme.
  return FloorThemes[static_cast<std::size_t>(((index % n) + n) % n)];
}

bool isKillGoal(double value) {
  return std::find(KillGoals.begin(), KillGoals.end(), value) != KillGoals.end();
}

bool isAiCount(double value) {
  return std::find(AiCounts.begin(), AiCounts.end(), value) != AiCounts.end();
}

} // namespace belvane
