#pragma once
// The arena's four edges wrap, so a thing near an edge is drawn once more on the far side
// (twice more, plus the diagonal, near a corner). The renderer asks for the offsets of a box and
// draws it at each; the list lives on the stack, so asking costs no allocation.
#include <array>
#include <cstddef>

namespace belvane {

struct WrapOffset {
  double x = 0, y = 0; // units added to the drawn position
};

struct WrapOffsets {
  std::array<WrapOffset, 4> items{}; // the first `count` are used; the first is always (0, 0)
  std::size_t count = 0;

  [[nodiscard]] const WrapOffset* begin() const { return items.data(); }
  [[nodiscard]] const WrapOffset* end() const { return items.data() + count; }
};

// Margins within which a copy is drawn, units.
inline constexpr double ArcherWrapMargin = 64;
inline constexpr double EnemyWrapMargin = 48;
inline constexpr double ArrowWrapMargin = 28;

// Offsets for a box (x, y, w, h): horizontally [0, +960] when it comes within `margin` of the
// left edge, else [0, -960] within `margin` of the right edge, else [0]; vertically likewise
// with 540; every combination of the two.
WrapOffsets wrapOffsets(double x, double y, double w, double h, double margin = ArcherWrapMargin);

} // namespace belvane
