#pragma once
// The simulation's only source of chance. Every random decision of a step is one draw of
// `uniform()` in [0, 1); the owner injects the source, so the page can seed it from the browser's
// entropy and tests and the headless runner can seed it with a number and replay a match.
#include <cstdint>

namespace belvane {

class RandomSource {
public:
  virtual ~RandomSource() = default;
  // A uniform number in [0, 1).
  virtual double uniform() = 0;
};

// xoshiro256** seeded through splitmix64: fast, small state, good enough for game chances.
class SeededRandom final : public RandomSource {
public:
  explicit SeededRandom(std::uint64_t seed = 1);
  void reseed(std::uint64_t seed);
  double uniform() override;

private:
  std::uint64_t s_[4]{};
};

} // namespace belvane
