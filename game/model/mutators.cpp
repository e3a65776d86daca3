/*
 * Looks an id up by linear search, matching its exact spelling.
 */
#include "game/model/mutators.hpp"

namespace belvane {

const MutatorInfo* findMutator(std::string_view id) {
  for (const MutatorInfo& m : MutatorCatalog) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

} // namespace belvane
