/*
 * Hands back one fixed text that depends on no game state.
 */
#include "game/model/core_info.hpp"

namespace belvane {

std::string coreInfo() {
  return "belvane-core 1";
}

} // namespace belvane
