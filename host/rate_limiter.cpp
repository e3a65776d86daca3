/*
 * Keeps one bucket per key and updates it lazily: take and has both go through refill, which
 * credits the time since the last visit, so no timer is needed.
 */
#include "host/rate_limiter.hpp"

#include <algorithm>

namespace belvane {

RateLimiter::Bucket* RateLimiter::refill(const std::string& key, Clock::time_point now) {
  auto found = buckets_.find(key);
  if (found == buckets_.end()) {
    // A sweep walks the whole table, so insertion runs one only when the table is full.
    if (buckets_.size() >= maxKeys_) sweep(now);
    if (buckets_.size() >= maxKeys_) return nullptr;
    found = buckets_.emplace(key, Bucket{burst_, now}).first;
  }
  Bucket& bucket = found->second;
  const double seconds = std::chrono::duration<double>(now - bucket.at).count();
  // At rate 0.5 and burst 20, 3 tokens become 5 after 4 seconds.
  if (seconds > 0) bucket.tokens = std::min(burst_, bucket.tokens + seconds * rate_);
  // An older now must not move this back, or time would be credited twice.
  bucket.at = std::max(bucket.at, now);
  return &bucket;
}

bool RateLimiter::take(const std::string& key, Clock::time_point now, double cost) {
  Bucket* bucket = refill(key, now);
  if (bucket == nullptr || bucket->tokens < cost) return false;
  bucket->tokens -= cost;
  return true;
}

bool RateLimiter::has(const std::string& key, Clock::time_point now, double cost) {
  const Bucket* bucket = refill(key, now);
  return bucket != nullptr && bucket->tokens >= cost;
}

void RateLimiter::sweep(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& bucket = entry.second;
    const double seconds = std::chrono::duration<double>(now - bucket.at).count();
    return bucket.tokens + seconds * rate_ >= burst_;
  });
}

} // namespace belvane
