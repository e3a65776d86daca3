/*
 * Builds the complete line first and takes the lock only to write and flush it, so messages from
 * different threads never interleave.
 */
#include "host/log.hpp"

#include "host/timestamp.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace belvane {

void logLine(std::string_view message) {
  static std::mutex mu;
  std::string line = formatLogStamp(std::chrono::system_clock::now());
  line += ' ';
  line += message;
  line += '\n';
  const std::lock_guard lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

} // namespace belvane
