// Writes the generated pictures and texts. Output is byte-for-byte repeatable: no time chunks,
// fixed compression settings, folders made as needed. Failures throw std::runtime_error.
#pragma once

#include "tools/artgen/image.hpp"

#include <filesystem>
#include <string_view>

namespace belvane::artgen {

// RGBA PNG, or RGB when `alpha` is false (the picture is then taken as opaque). `level` is the
// zlib effort: 9 for shipped files, lower for review pictures.
void writePng(const std::filesystem::path& file, const Image& img, bool alpha = true,
              int level = 9);
// Baseline JPEG of the opaque picture.
void writeJpeg(const std::filesystem::path& file, const Image& img, int quality);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);

} // namespace belvane::artgen
