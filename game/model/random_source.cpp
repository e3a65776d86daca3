/*
 * Scales one draw to an index: a draw of 0.75 with count 5 gives floor(3.75) = 3.
 */
#include "game/model/random_source.hpp"

#include <cmath>

namespace belvane {

int randomIndex(const RandomSource& random, int count) {
  if (count <= 0) return 0;
  const double r = random ? random() : 0.0;
  if (!(r > 0)) return 0;
  const double i = std::floor(r * count);
  if (i >= count) return count - 1;
  return static_cast<int>(i);
}

} // namespace belvane
