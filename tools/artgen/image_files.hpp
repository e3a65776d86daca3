// Writes the generated pictures and texts. Output is byte-for-byte repeatable: no time chunks,
// fixed compression settings, folders made as needed. Failures throw std::runtime_error.
#pragma once

#include "tools/artgen/image.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace belvane::artgen {

// RGBA PNG, or RGB when `alpha` is false (the picture is then taken as opaque). `level` is the
// zlib effort: 9 for shipped files, lower for review pictures.
void writePng(const std::filesystem::path& file, const Image& img, bool alpha = true,
              int level = 9);
// Baseline JPEG of the opaque picture.
void writeJpeg(const std::filesystem::path& file, const Image& img, int quality);
// Lossless WebP of the opaque picture at libwebp's strongest effort (slow: seconds for a
// background, so callers may encode several at once). The generated backdrops are pixel art
// enlarged three times, which lossless WebP stores in less than a lossy JPEG takes, pixel-exact.
std::string encodeWebpLossless(const Image& img);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);

} // namespace belvane::artgen
