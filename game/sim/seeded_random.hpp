#pragma once
// A seeded uniform generator to stand behind a RandomSource: tests and the headless runner seed
// it with a number to replay a match exactly; the page seeds it from the browser's entropy.
#include <cstdint>

namespace belvane {

// xoshiro256** seeded through splitmix64: fast, small state, good enough for game chances.
class SeededRandom {
public:
  explicit SeededRandom(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  // A uniform number in [0, 1).
  double operator()();

private:
  std::uint64_t s_[4]{};
};

} // namespace belvane
