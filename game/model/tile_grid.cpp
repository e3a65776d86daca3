/*
 * Rasterises platforms into two parallel arrays, an owner pointer and a blocking level per cell,
 * and answers box and segment queries from them. A build first runs prepare, which empties the
 * cells and reserves room for the owners, then add for each platform that has not collapsed. The
 * cells point into the owners' vector, so it must not grow between builds. Passes that use marked
 * start with begin, since a mark counts only while it equals the current stamp.
 */
#include "game/model/tile_grid.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {
constexpr double NoCrossing = 1e9; // "never" for an axis the segment does not move along
constexpr double CellLimit = 1e7;  // keeps absurd coordinates inside int range

// Clamps a cell coordinate held in a double into a safe int range; NaN goes to the low end.
int safeCell(double v) {
  if (!(v > -CellLimit)) return static_cast<int>(-CellLimit);
  if (v > CellLimit) return static_cast<int>(CellLimit);
  return static_cast<int>(v);
}
} // namespace

TileGrid::TileGrid() : seen_(64, 0) {}

// The far edge is rounded up and exclusive: x 10 with w 10 gives trunc(1.25) = 1 and ceil(2.5) =
// 3, so columns 1 and 2. A box wholly left of the grid gets c1 at or below c0, and the loops over
// it do nothing.
TileGrid::CellRange TileGrid::range(double x, double y, double w, double h) {
  const double c = cellSize;
  CellRange r{};
  r.c0 = std::max(0, safeCell(std::trunc(x / c)));
  r.c1 = std::min(cols, safeCell(std::ceil((x + w) / c)));
  r.r0 = std::max(0, safeCell(std::trunc(y / c)));
  r.r1 = std::min(rows, safeCell(std::ceil((y + h) / c)));
  return r;
}

void TileGrid::clear() {
  cells_.fill(nullptr);
  flags_.fill(Empty);
}

void TileGrid::prepare(std::size_t count) {
  clear();
  owners_.clear();
  owners_.reserve(count);
  if (count + 1 > seen_.size()) seen_.assign(count + 8, 0);
}

void TileGrid::add(int pi, double x, double y, double w, double h, bool oneWay,
                   std::string_view kind) {
  if (owners_.size() == owners_.capacity()) return; // prepare() sized it; never reallocate
  TileCell& owner = owners_.emplace_back();
  owner.oneWay = oneWay;
  owner.kind = kind.empty() ? std::string(oneWay ? "wood" : "brick") : std::string(kind);
  owner.pi = pi;
  owner.x = x;
  owner.y = y;
  owner.w = w;
  owner.h = h;
  const std::uint8_t level = oneWay ? OneWay : Solid;
  const CellRange r = range(x, y, w, h);
  for (int row = r.r0; row < r.r1; ++row) {
    for (int col = r.c0; col < r.c1; ++col) {
      const int i = idx(col, row);
      if (flags_[i] == Empty || (flags_[i] == OneWay && level == Solid)) {
        cells_[i] = &owner;
        flags_[i] = level;
      }
    }
  }
}

// Moving the stamp on makes all earlier marks stale without touching the array. After 65535 it
// wraps to 0, where old marks could match again, so they are wiped and counting restarts at 1. The
// value 0 stays free to mean not yet met.
void TileGrid::begin() {
  stamp_ = static_cast<std::uint16_t>(stamp_ + 1);
  if (stamp_ == 0) {
    std::fill(seen_.begin(), seen_.end(), std::uint16_t{0});
    stamp_ = 1;
  }
}

bool TileGrid::marked(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= seen_.size()) return false;
  std::uint16_t& mark = seen_[static_cast<std::size_t>(i)];
  if (mark == stamp_) return true;
  mark = stamp_;
  return false;
}

const TileCell* TileGrid::hits(double x, double y, double w, double h, bool oneWay) const {
  const TileCell* found = nullptr;
  visit(x, y, w, h, [&](const TileCell& t) {
    if (t.oneWay && !oneWay) return false;
    // Cells are coarser than platforms: one 4 units wide still owns a whole 8-unit cell. The real
    // boxes are therefore compared before a cell counts as a hit.
    if (x < t.x + t.w && x + w > t.x && y < t.y + t.h && y + h > t.y) {
      found = &t;
      return true;
    }
    return false;
  });
  return found;
}

const TileCell* TileGrid::solidHit(double x, double y, double w, double h) const {
  return hits(x, y, w, h, false);
}

bool TileGrid::flagSolid(int col, int row) const {
  if (col < 0 || col >= cols || row < 0 || row >= rows) return false;
  return flags_[idx(col, row)] == Solid;
}

// Walks the grid cell by cell. tMx and tMy are the fractions of the segment at which it next
// crosses a column or row border, and tDx and tDy are the fractions one whole cell takes. From x 4
// to x 36, the first border comes at 4 / 32 = 0.125 and the next ones follow 0.25 apart.
const TileCell* TileGrid::sweep(double x0, double y0, double x1, double y1, bool oneWay) const {
  const double c = cellSize;
  int cx = safeCell(std::trunc(x0 / c));
  int cy = safeCell(std::trunc(y0 / c));
  const int ex = safeCell(std::trunc(x1 / c));
  const int ey = safeCell(std::trunc(y1 / c));
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const int sx = dx >= 0 ? 1 : -1;
  const int sy = dy >= 0 ? 1 : -1;
  const double tDx = dx == 0 ? NoCrossing : std::abs(c / dx);
  const double tDy = dy == 0 ? NoCrossing : std::abs(c / dy);
  double tMx = NoCrossing;
  if (dx != 0) tMx = (sx > 0 ? ((cx + 1) * c - x0) : (x0 - cx * c)) / std::abs(dx);
  double tMy = NoCrossing;
  if (dy != 0) tMy = (sy > 0 ? ((cy + 1) * c - y0) : (y0 - cy * c)) / std::abs(dy);

  for (int step = 0; step < cols + rows + 2; ++step) {
    if (cx >= 0 && cx < cols && cy >= 0 && cy < rows) {
      const int i = idx(cx, cy);
      if (flags_[i] == Solid || (flags_[i] == OneWay && oneWay)) return cells_[i];
    }
    if (cx == ex && cy == ey) break;
    // The nearer border is crossed first. On a tie the row changes before the column, so a path
    // through a corner also tests the cell above or below.
    if (tMx < tMy) {
      tMx += tDx;
      cx += sx;
    } else {
      tMy += tDy;
      cy += sy;
    }
  }
  return nullptr;
}

} // namespace belvane
