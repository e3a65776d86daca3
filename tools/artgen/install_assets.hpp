// Files of the add-to-home-screen guide under __norvik/install/: its style sheet, four small icons
// and two onboarding pictures (a tablet and a phone showing the game, the share button marked).
#pragma once

#include "tools/artgen/sprite_sheet.hpp"

#include <filesystem>
#include <vector>

namespace belvane::artgen {

void writeInstallAssets(const std::filesystem::path& installDir,
                        const std::vector<SpriteArt>& sprites);

} // namespace belvane::artgen
