/*
 * Builds the arena records a new design starts from. Each call returns records of its own, so
 * changing one reaches neither the shared built-in list nor a later call.
 */
#include "game/model/arena_templates.hpp"

#include "game/model/builtin_arenas.hpp"

namespace belvane {

ArenaDef blankArena() {
  ArenaDef d;
  d.name = "Untitled";
  d.bg = "crypt";
  d.theme = 0;
  d.wrapY = true;
  d.p1 = {80, 460};
  d.p2 = {860, 460};
  d.p3 = SpawnPoint{240, 300};
  d.p4 = SpawnPoint{700, 300};
  d.platforms = {makePlatform(0, 522, 160, 18, false, 0, "brick"),
                 makePlatform(800, 522, 160, 18, false, 0, "brick"),
                 makePlatform(380, 360, 200, 16, true, 0, "wood")};
  d.waves = {Wave{}};
  return d;
}

std::vector<ArenaTemplate> templateArenas() {
  std::vector<ArenaTemplate> list;
  list.push_back({"crystal", "Crystal Vault", crystalVaultDef()});
  list.push_back({"blank", "Blank arena", blankArena()});
  list.push_back({"crypt", "Rime Crypt", rimeCryptDef()});
  for (std::size_t i = 0; i < BuiltinArenas.size(); ++i) {
    const ArenaDef& def = BuiltinArenas[i];
    // Skipped entries still count, so the ids run floor-2 to floor-5. Rime Crypt is offered twice,
    // as crypt and as floor-3.
    if (def.name == "Crystal Vault") continue;
    list.push_back({"floor-" + std::to_string(i + 1), def.name, def});
  }
  return list;
}

} // namespace belvane
