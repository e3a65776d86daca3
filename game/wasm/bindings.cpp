// Embind bindings: the page's only door into the game core. Keep calls coarse (a few per
// frame); each crossing costs far more than a native call.
#include <emscripten/bind.h>

#include "game/model/core_info.hpp"

EMSCRIPTEN_BINDINGS(belvane_core) { emscripten::function("coreInfo", &belvane::coreInfo); }
