/*
 * Answers small questions about an arena definition, such as its colours and start positions, and
 * builds platforms with the default material filled in.
 */
#include "game/model/arena.hpp"

#include <algorithm>

namespace belvane {

bool isEnemyKind(std::string_view kind) {
  return std::find(EnemyKinds.begin(), EnemyKinds.end(), kind) != EnemyKinds.end();
}

PlatformDef makePlatform(double x, double y, double w, double h, bool oneWay, int theme,
                         std::string_view kind) {
  PlatformDef p;
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.oneWay = oneWay;
  p.theme = theme;
  p.kind = std::string(kind.empty() ? defaultKind(oneWay) : kind);
  return p;
}

const FloorThemeColors& arenaTheme(const ArenaDef& def) {
  return floorTheme(def.theme);
}

SpawnPoint spawnPoint(const ArenaDef& def, int slot) {
  switch (slot) {
  case 0:
    return def.p1;
  case 1:
    return def.p2;
  case 2:
    if (def.p3) return *def.p3;
    // Without its own point, slot 2 starts up and to the right of p1, kept within the limits: p1
    // at (80, 460) gives (220, 380). Slot 3 mirrors this leftwards from p2.
    return {std::min(900.0, def.p1.x + 140), std::max(40.0, def.p1.y - 80)};
  case 3:
    if (def.p4) return *def.p4;
    return {std::max(40.0, def.p2.x - 140), std::max(40.0, def.p2.y - 80)};
  default:
    return def.p1;
  }
}

} // namespace belvane
