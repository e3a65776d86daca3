// Token buckets by key (an address, a peer): each key may spend `rate` tokens a second on average
// and `burst` at once. A key whose bucket has filled up again is forgotten at the next sweep, so
// the table holds only the keys that spent lately; while it holds `maxKeys`, new keys are refused
// rather than let it grow. Not locked: its owner guards it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace belvane {

class RateLimiter {
public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double rate, double burst, std::size_t maxKeys = 65536)
      : rate_(rate), burst_(burst), maxKeys_(maxKeys) {}

  // Spends `cost` tokens of `key` when it has them; false (nothing spent) when it has not.
  bool take(const std::string& key, Clock::time_point now, double cost = 1);
  // Whether `key` has `cost` tokens now, spending nothing.
  bool has(const std::string& key, Clock::time_point now, double cost = 1);
  // Forgets the keys whose buckets are full again.
  void sweep(Clock::time_point now);
  std::size_t keys() const { return buckets_.size(); }

private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  Bucket* refill(const std::string& key, Clock::time_point now);

  double rate_;
  double burst_;
  std::size_t maxKeys_;
  std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace belvane
