#pragma once
// Identifies the game core build; the page asks for it once to prove the module answers.
#include <string>

namespace belvane {

std::string coreInfo();

} // namespace belvane
