// Wall-clock text of the host: RFC 3339 times with nanoseconds for the hub's "Seen", and the
// local date and time that prefixes every log line.
#pragma once

#include <chrono>
#include <string>

namespace belvane {

using WallTime = std::chrono::system_clock::time_point;

// RFC 3339 with the fraction's trailing zeros dropped (no fraction when it is zero) and the
// given UTC offset in seconds, written "Z" when it is zero.
std::string formatRfc3339(WallTime time, long offsetSeconds);

// The host's local UTC offset at that time, in seconds.
long localUtcOffset(WallTime time);

// "YYYY/MM/DD HH:MM:SS" in local time.
std::string formatLogStamp(WallTime time);

} // namespace belvane
