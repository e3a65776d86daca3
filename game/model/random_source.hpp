#pragma once
// The random source handed to whatever in the model needs chance (new map ids, the Shuffle map):
// a callable returning a uniform draw in [0, 1). The page seeds it from the browser's crypto
// source, tests with a number; nothing in the core keeps a global one.
#include <functional>

namespace belvane {

using RandomSource = std::function<double()>;

// An index in 0..count-1 from one draw (a draw of 1 or more, or NaN, is kept in range).
int randomIndex(const RandomSource& random, int count);

} // namespace belvane
