// RFC 3339 text of the hub's "Seen" times.
#include "host/timestamp.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

using namespace std::chrono;

// The base time is UTC and the offset only moves the printed clock: 23:59:58 with 3600 prints
// 00:59:58 on the next day and year. Trailing zeros of the fraction are dropped, so 120000000 ns
// prints ".12" and zero prints no point at all.
TEST(Timestamp, Rfc3339WithNanosecondsAndOffset) {
  const WallTime base = sys_days{year{2025} / 12 / 31} + hours(23) + minutes(59) + seconds(58);
  const struct {
    nanoseconds fraction;
    long offset;
    const char* text;
  } cases[] = {
      {nanoseconds(0), 0, "2025-12-31T23:59:58Z"},
      {nanoseconds(500000000), 0, "2025-12-31T23:59:58.5Z"},
      {nanoseconds(123456789), 0, "2025-12-31T23:59:58.123456789Z"},
      {nanoseconds(1), 0, "2025-12-31T23:59:58.000000001Z"},
      {nanoseconds(120000000), 3600, "2026-01-01T00:59:58.12+01:00"},
      {nanoseconds(0), -(5 * 3600 + 30 * 60), "2025-12-31T18:29:58-05:30"},
      {nanoseconds(0), 13 * 3600 + 45 * 60, "2026-01-01T13:44:58+13:45"},
  };
  for (const auto& c : cases) {
    // A clock with ticks coarser than a nanosecond would lose digits in this cast, and the
    // 123456789 and 1 cases would fail.
    EXPECT_EQ(formatRfc3339(base + duration_cast<system_clock::duration>(c.fraction), c.offset),
              c.text);
  }
}

TEST(Timestamp, LogStampShape) {
  const std::string stamp = formatLogStamp(system_clock::now());
  // Stops the test here on a shorter stamp, since the checks below index up to 16.
  ASSERT_EQ(stamp.size(), 19u);
  EXPECT_EQ(stamp[4], '/');
  EXPECT_EQ(stamp[7], '/');
  EXPECT_EQ(stamp[10], ' ');
  EXPECT_EQ(stamp[13], ':');
  EXPECT_EQ(stamp[16], ':');
}

} // namespace
} // namespace belvane
