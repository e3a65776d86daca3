#pragma once
// The designer's starting arenas: a blank arena and the list offered when a new arena is begun.
#include "game/model/arena.hpp"

#include <string>
#include <vector>

namespace belvane {

// A new blank arena: two floor pieces, one ledge, spawn points, one empty wave.
ArenaDef blankArena();

struct ArenaTemplate {
  std::string id;   // a map id ("crystal", "blank", "crypt", "floor-2", ...)
  std::string name; // shown in the designer
  ArenaDef def;     // a copy; the loader may change it freely
};

// "crystal", "blank", "crypt", then floor-N for every built-in arena except Crystal Vault.
std::vector<ArenaTemplate> templateArenas();

} // namespace belvane
