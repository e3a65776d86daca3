#pragma once
// The arena's platforms rasterised onto 8-unit cells. The simulation owns one for its whole
// life, rebuilds it when a floor loads or a platform collapses, and asks it every tick which
// platforms a box touches (movement) and whether a segment crosses a blocking cell (arrows).
// Queries never allocate: cells point at one shared TileCell per platform, and "visit each
// platform once" uses rolling 16-bit marks instead of a set.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

// Owner of the cells of one platform, made at each build. Pointers to it stay valid until the
// next build or clear.
struct TileCell {
  bool oneWay = false; // passable from below, standable from above
  std::string kind;    // "brick", "wood", "ice", ...; defaulted from oneWay when not given
  int pi = 0;          // index of the platform in the list given to build
  double x = 0, y = 0, w = 0, h = 0; // platform box in units, copied at build time
};

namespace tilegrid_detail {
inline bool isCrack(const std::optional<std::string>& trap) {
  return trap && *trap == "crack";
}
inline bool isCrack(const std::string& trap) {
  return trap == "crack";
}
inline std::string_view kindText(const std::optional<std::string>& kind) {
  return kind ? std::string_view(*kind) : std::string_view();
}
inline std::string_view kindText(const std::string& kind) {
  return kind;
}

// A collapsed crumbling platform (trap "crack" with trapT exactly 0) adds no cells. Records
// without a run-time trapT (definitions) never count as collapsed.
template <class P>
bool collapsed(const P& p) {
  if constexpr (requires {
                  p.trapT;
                  p.trap;
                }) {
    return isCrack(p.trap) && p.trapT == 0;
  } else {
    return false;
  }
}
} // namespace tilegrid_detail

class TileGrid {
public:
  static constexpr int cellSize = 8;       // units
  static constexpr int cols = 120;         // 120 x 8 = 960
  static constexpr int rows = 68;          // 68 x 8 = 544, the last row 4 units below the arena
  static constexpr int n = cols * rows;    // 8160 cells
  static constexpr std::uint8_t Empty = 0; // flag values
  static constexpr std::uint8_t OneWay = 1;
  static constexpr std::uint8_t Solid = 2;

  TileGrid();

  static constexpr int idx(int col, int row) { return row * cols + col; }

  // Every cell empty (no owner, flag 0).
  void clear();

  // Rasterise platforms: any records with x, y, w, h, oneWay and kind (std::string or
  // std::optional<std::string>), optionally trap and trapT. A solid platform wins a cell over a
  // one-way one; among equals the first listed keeps it.
  template <class Range>
  void build(const Range& platforms) {
    prepare(static_cast<std::size_t>(std::size(platforms)));
    int pi = 0;
    for (const auto& p : platforms) {
      if (!tilegrid_detail::collapsed(p)) {
        add(pi, p.x, p.y, p.w, p.h, p.oneWay, tilegrid_detail::kindText(p.kind));
      }
      ++pi;
    }
  }

  // Start a new pass of "visit each platform once".
  void begin();
  // Whether platform i was already met in this pass; marks it.
  bool marked(int i);

  // Calls callback(const TileCell&) for the owner of every non-empty cell under the box, row by
  // row from the top, left to right, until it returns true.
  template <class F>
  bool visit(double x, double y, double w, double h, F&& callback) const {
    const CellRange r = range(x, y, w, h);
    for (int row = r.r0; row < r.r1; ++row) {
      for (int col = r.c0; col < r.c1; ++col) {
        const int i = idx(col, row);
        if (flags_[i] == Empty) continue;
        if (callback(*cells_[i])) return true;
      }
    }
    return false;
  }

  // First platform overlapping the box strictly; one-way platforms only with the option.
  const TileCell* hits(double x, double y, double w, double h, bool oneWay = false) const;
  const TileCell* solidHit(double x, double y, double w, double h) const;
  // Whether cell (col, row) is solid; false outside the grid.
  bool flagSolid(int col, int row) const;
  // First blocking cell on the way from (x0, y0) to (x1, y1), the start cell included; one-way
  // cells block only with the option. At most cols + rows + 2 cells are walked.
  const TileCell* sweep(double x0, double y0, double x1, double y1, bool oneWay = false) const;

  // Read access for tests, drawing and debugging.
  const TileCell* cell(int i) const { return cells_[i]; }
  std::uint8_t flag(int i) const { return flags_[i]; }
  std::uint16_t stamp() const { return stamp_; }
  std::size_t seenLength() const { return seen_.size(); }
  std::size_t platformCount() const { return owners_.size(); }

  // Half-open cell range of a box, clamped to the grid (empty when nothing is covered).
  struct CellRange {
    int c0, c1, r0, r1;
  };
  static CellRange range(double x, double y, double w, double h);

private:
  void prepare(std::size_t count);
  void add(int pi, double x, double y, double w, double h, bool oneWay, std::string_view kind);

  std::array<const TileCell*, n> cells_{};
  std::array<std::uint8_t, n> flags_{};
  std::vector<TileCell> owners_;    // reserved at prepare, so cell pointers stay put
  std::vector<std::uint16_t> seen_; // one mark per platform index
  std::uint16_t stamp_ = 1;         // 1..65535
};

} // namespace belvane
