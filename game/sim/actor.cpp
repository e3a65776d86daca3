/*
 * Looks up animation ids, enemy table rows and kill points.
 */
#include "game/sim/actor.hpp"

#include "game/model/kind_table.hpp"

namespace belvane {

std::string_view animId(Anim anim) {
  switch (anim) {
  case Anim::Idle:
    return "idle";
  case Anim::Run:
    return "run";
  case Anim::Jump:
    return "jump";
  case Anim::Shoot:
    return "shoot";
  }
  return "idle";
}

const EnemyStats* findEnemyStats(std::string_view kind) {
  return findKindRow(EnemyTable, kind);
}

// These points are written out apart from the points column of EnemyTable, so a change has to be
// made in both.
int killPoints(const Actor& enemy) {
  if (enemy.kind == "golem") return 250;
  if (enemy.kind == "rival") return 200;
  return 80;
}

} // namespace belvane
