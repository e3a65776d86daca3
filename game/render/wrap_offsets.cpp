#include "game/render/wrap_offsets.hpp"

#include "game/model/constants.hpp"

namespace belvane {
namespace {

// The copies along one axis: the position itself and at most one shifted copy.
std::size_t axisOffsets(double pos, double size, double margin, double span,
                        std::array<double, 2>& out) {
  out[0] = 0;
  if (pos - margin < 0) {
    out[1] = span;
    return 2;
  }
  if (pos + size + margin > span) {
    out[1] = -span;
    return 2;
  }
  return 1;
}

} // namespace

WrapOffsets wrapOffsets(double x, double y, double w, double h, double margin) {
  std::array<double, 2> xs{}, ys{};
  const std::size_t nx = axisOffsets(x, w, margin, ArenaW, xs);
  const std::size_t ny = axisOffsets(y, h, margin, ArenaH, ys);
  WrapOffsets result;
  for (std::size_t i = 0; i < nx; ++i) {
    for (std::size_t j = 0; j < ny; ++j) result.items[result.count++] = {xs[i], ys[j]};
  }
  return result;
}

} // namespace belvane
