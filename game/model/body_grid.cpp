/*
 * Files each body under a slot number in the buckets its box touches, with parallel lists holding
 * that slot's id and box. A query walks the buckets under its own box and tests the exact boxes
 * there, passing over slots already stamped with the current generation.
 */
#include "game/model/body_grid.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {
struct BucketRange {
  int c0, c1, r0, r1;
};

// Limits v before the cast, since converting an out-of-range double to int is undefined; the
// negated test also sends NaN to the low limit.
int safeBucket(double v) {
  if (!(v > -1e7)) return -10000000;
  if (v > 1e7) return 10000000;
  return static_cast<int>(v);
}

// Half-open ranges clipped to the grid: x 50 and w 22 give 0 and ceil(72 / 64) = 2, so columns 0
// and 1. A box wholly outside gets an empty range.
BucketRange bucketRange(double x, double y, double w, double h) {
  const double c = BodyGrid::bucketSize;
  BucketRange r{};
  r.c0 = std::max(0, safeBucket(std::trunc(x / c)));
  r.c1 = std::min(BodyGrid::cols, safeBucket(std::ceil((x + w) / c)));
  r.r0 = std::max(0, safeBucket(std::trunc(y / c)));
  r.r1 = std::min(BodyGrid::rows, safeBucket(std::ceil((y + h) / c)));
  return r;
}
} // namespace

BodyGrid::BodyGrid() : qseen_(initialMarks, 0) {}

void BodyGrid::reserve(std::size_t bodies) {
  for (std::vector<int>& bucket : buckets_) bucket.reserve(bodies);
  ids_.reserve(bodies);
  xs_.reserve(bodies);
  ys_.reserve(bodies);
  ws_.reserve(bodies);
  hs_.reserve(bodies);
  if (qseen_.size() < bodies) qseen_.resize(bodies, 0);
}

void BodyGrid::clear() {
  for (std::vector<int>& bucket : buckets_) bucket.clear();
  ids_.clear();
  xs_.clear();
  ys_.clear();
  ws_.clear();
  hs_.clear();
  count_ = 0;
}

void BodyGrid::insert(int id, double x, double y, double w, double h) {
  const int s = count_++;
  if (static_cast<std::size_t>(s) >= qseen_.size()) qseen_.resize(qseen_.size() * 2, 0);
  ids_.push_back(id);
  xs_.push_back(x);
  ys_.push_back(y);
  ws_.push_back(w);
  hs_.push_back(h);
  const BucketRange r = bucketRange(x, y, w, h);
  for (int row = r.r0; row < r.r1; ++row) {
    for (int col = r.c0; col < r.c1; ++col) buckets_[row * cols + col].push_back(s);
  }
}

std::vector<int>& BodyGrid::query(double x, double y, double w, double h, std::vector<int>& out) {
  out.clear();
  qgen_ = static_cast<std::uint16_t>(qgen_ + 1);
  // The counter has wrapped to 0, the value of fresh marks. Wiping stops old stamps from matching
  // a reused generation.
  if (qgen_ == 0) {
    std::fill(qseen_.begin(), qseen_.end(), std::uint16_t{0});
    qgen_ = 1;
  }
  const BucketRange r = bucketRange(x, y, w, h);
  for (int row = r.r0; row < r.r1; ++row) {
    for (int col = r.c0; col < r.c1; ++col) {
      for (const int s : buckets_[row * cols + col]) {
        std::uint16_t& mark = qseen_[static_cast<std::size_t>(s)];
        if (mark == qgen_) continue;
        mark = qgen_;
        if (x < xs_[s] + ws_[s] && x + w > xs_[s] && y < ys_[s] + hs_[s] && y + h > ys_[s]) {
          out.push_back(ids_[s]);
        }
      }
    }
  }
  return out;
}

} // namespace belvane
