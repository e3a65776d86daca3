#pragma once
// The boxes of the live archers and enemies in 64-unit buckets, cleared and refilled once per
// tick before arrows move, so each arrow finds the bodies it overlaps without testing them all.
// Queries never allocate: each body is reported once per query through rolling 16-bit marks,
// and the ids go into a list the caller reuses. The grid does not know the arena wraps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace belvane {

class BodyGrid {
public:
  static constexpr int bucketSize = 64;           // units
  static constexpr int cols = 15;                 // ceil(960 / 64)
  static constexpr int rows = 9;                  // ceil(540 / 64)
  static constexpr int bucketCount = cols * rows; // 135
  static constexpr std::size_t initialMarks = 128;

  BodyGrid();

  // Room for `bodies` bodies in every bucket and in the mark list, so filling the grid with up
  // to that many never allocates (the simulation sizes it at each floor load). Only grows.
  void reserve(std::size_t bodies);
  // Empty every bucket; keeps the storage for the next tick.
  void clear();
  // Add one body; id is the caller's (the simulation: slot for archers, 8 + index for enemies).
  void insert(int id, double x, double y, double w, double h);
  // Empties out, fills it with the ids of the bodies overlapping the box strictly, each once,
  // and returns it.
  std::vector<int>& query(double x, double y, double w, double h, std::vector<int>& out);

  int count() const { return count_; }
  std::uint16_t generation() const { return qgen_; }
  std::size_t markLength() const { return qseen_.size(); }

private:
  std::array<std::vector<int>, bucketCount> buckets_;
  std::vector<int> ids_;
  std::vector<double> xs_, ys_, ws_, hs_;
  std::vector<std::uint16_t> qseen_; // one mark per slot
  std::uint16_t qgen_ = 1;           // 1..65535
  int count_ = 0;
};

} // namespace belvane
