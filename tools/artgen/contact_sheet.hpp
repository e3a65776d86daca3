// The review picture: every frame of every sheet at the size the game draws it, at twice that
// (a full-HD window), and as stored, over the game's dark backdrop; then small copies of the
// backgrounds. Written as a hidden file beside the output, never shipped.
#pragma once

#include "tools/artgen/image.hpp"
#include "tools/artgen/sprite_sheet.hpp"

#include <vector>

namespace belvane::artgen {

// `extras` (icons, social images) go last, each at half size.
Image drawContactSheet(const std::vector<SpriteArt>& sprites, const std::vector<Image>& backgrounds,
                       const std::vector<Image>& extras);

} // namespace belvane::artgen
