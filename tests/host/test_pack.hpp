// Builds web-root packs in memory for the host tests, in the format the build's packer writes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace belvane::test {

inline void putU32(std::string& out, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

inline std::string makePack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out("BVWEB1\0\0", 8);
  putU32(out, static_cast<std::uint32_t>(files.size()));
  for (const auto& [path, data] : files) {
    putU32(out, static_cast<std::uint32_t>(path.size()));
    putU32(out, static_cast<std::uint32_t>(data.size()));
    out += path;
    out += data;
  }
  return out;
}

} // namespace belvane::test
