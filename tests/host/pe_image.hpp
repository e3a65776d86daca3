// Reads what the tests ask of a Windows program from its bytes: the PE headers' machine, kind
// and subsystem, and the DLLs it imports (ordinary and delay-loaded).
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace belvane::test {

struct PeImage {
  std::uint16_t machine = 0;         // 0x8664: x86-64
  std::uint16_t characteristics = 0; // 0x0002: executable image, 0x2000: DLL
  std::uint16_t magic = 0;           // optional header: 0x20b for PE32+
  std::uint16_t subsystem = 0;       // 3: Windows console
  std::vector<std::string> imports;  // DLL names as the program writes them
};

// Throws std::runtime_error when the bytes are not a PE image or point outside themselves.
class PeReader {
public:
  explicit PeReader(std::string_view bytes) : bytes_(bytes) {}

  PeImage read() {
    if (u16(0) != 0x5A4D) throw std::runtime_error("no MZ header");
    const std::size_t pe = u32(0x3C);
    if (u32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
    PeImage image;
    image.machine = u16(pe + 4);
    image.characteristics = u16(pe + 22);
    const std::size_t optional = pe + 24;
    image.magic = u16(optional);
    if (image.magic != 0x20b) return image;
    image.subsystem = u16(optional + 68);
    sections_ = optional + u16(pe + 20);
    sectionCount_ = u16(pe + 6);
    const std::uint32_t directories = u32(optional + 108);
    // Data directory 1 lists the imported DLLs (20-byte entries, name RVA at 12); 13 the
    // delay-loaded ones (32-byte entries, name RVA at 4). Each list ends with a zero entry.
    const struct { std::uint32_t index, entrySize, nameAt; } lists[] = {{1, 20, 12}, {13, 32, 4}};
    for (const auto& list : lists) {
      if (list.index >= directories) continue;
      const std::uint32_t rva = u32(optional + 112 + 8 * list.index);
      if (rva == 0) continue;
      for (std::size_t entry = offsetOf(rva);; entry += list.entrySize) {
        const std::uint32_t name = u32(entry + list.nameAt);
        if (name == 0) break;
        image.imports.push_back(text(offsetOf(name)));
      }
    }
    return image;
  }

private:
  std::uint32_t byteAt(std::size_t at) const {
    if (at >= bytes_.size()) throw std::runtime_error("PE image is truncated");
    return static_cast<unsigned char>(bytes_[at]);
  }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(byteAt(at) | byteAt(at + 1) << 8);
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | std::uint32_t{u16(at + 2)} << 16; }
  std::string text(std::size_t at) const {
    std::string out;
    for (char c = static_cast<char>(byteAt(at)); c != '\0'; c = static_cast<char>(byteAt(++at))) {
      out += c;
    }
    return out;
  }
  // File offset of a relative virtual address, through the section that holds it.
  std::size_t offsetOf(std::uint32_t rva) const {
    for (std::size_t i = 0; i < sectionCount_; ++i) {
      const std::size_t header = sections_ + 40 * i;
      const std::uint32_t start = u32(header + 12);
      const std::uint32_t size = std::max(u32(header + 8), u32(header + 16));
      if (rva >= start && rva < start + size) return rva - start + u32(header + 20);
    }
    throw std::runtime_error("address outside every section");
  }

  std::string_view bytes_;
  std::size_t sections_ = 0;     // file offset of the section table
  std::size_t sectionCount_ = 0; // its entries, 40 bytes each
};

} // namespace belvane::test
