/*
 * Formats wall-clock times as text, either RFC 3339 with a caller-given offset or the log's local
 * form. Both break the time into calendar fields through helpers that hide the platform
 * difference.
 */
#include "host/timestamp.hpp"

#include <cstdio>
#include <ctime>

namespace belvane {

namespace {

std::tm localParts(std::time_t t) {
  std::tm parts{};
#ifdef _WIN32
  // The two platforms take the arguments in opposite order; both fill the caller's struct instead
  // of a shared one.
  localtime_s(&parts, &t);
#else
  localtime_r(&t, &parts);
#endif
  return parts;
}

std::tm utcParts(std::time_t t) {
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &t);
#else
  gmtime_r(&t, &parts);
#endif
  return parts;
}

} // namespace

std::string formatRfc3339(WallTime time, long offsetSeconds) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<nanoseconds>(time.time_since_epoch());
  // Rounds down, not toward zero: half a second before 1970 becomes -1 second plus 500000000
  // nanoseconds, so the fraction is never negative.
  auto secs = floor<seconds>(sinceEpoch);
  const long long nanos = (sinceEpoch - secs).count();
  // Shifting by the offset first makes the UTC fields read as local time.
  const std::tm parts = utcParts(static_cast<std::time_t>(secs.count() + offsetSeconds));
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  std::string out = text;
  if (nanos != 0) {
    std::snprintf(text, sizeof text, ".%09lld", nanos);
    // ".120000000" shrinks to ".12"; a nonzero digit always stops the loop.
    std::string fraction = text;
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  if (offsetSeconds == 0) {
    out += 'Z';
  } else {
    // -19800 seconds gives 330 minutes, written "-05:30".
    const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offsetSeconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    out += text;
  }
  return out;
}

long localUtcOffset(WallTime time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
#ifdef _WIN32
  // mktime reads the UTC fields as local time, which is off by exactly the offset.
  std::tm utc = utcParts(t);
  // Without the matching daylight flag, mktime would be an hour off in summer.
  utc.tm_isdst = localParts(t).tm_isdst;
  return static_cast<long>(std::difftime(t, std::mktime(&utc)));
#else
  return localParts(t).tm_gmtoff;
#endif
}

std::string formatLogStamp(WallTime time) {
  const std::tm parts = localParts(std::chrono::system_clock::to_time_t(time));
  char text[96];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

} // namespace belvane
