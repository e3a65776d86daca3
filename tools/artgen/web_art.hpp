// Writes the whole generated part of the web root into one folder: sprite sheets, backgrounds,
// icons and social images, the add-to-home-screen guide's assets, the kill sample, and the
// hidden review sheet.
#pragma once

#include <filesystem>

namespace belvane::artgen {

void writeWebArt(const std::filesystem::path& outDir);

} // namespace belvane::artgen
