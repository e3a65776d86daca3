// The page's icons and social images: favicon.svg, the 180 × 180 home-screen icon, og.jpg and
// x-banner.jpg (the title lettering over a small arena scene built from the real sprites).
#pragma once

#include "tools/artgen/image.hpp"
#include "tools/artgen/sprite_sheet.hpp"

#include <string>
#include <vector>

namespace belvane::artgen {

std::string faviconSvg();
Image drawHomeIcon();
Image drawSocialCard(const std::vector<SpriteArt>& sprites); // 1200 × 630
Image drawBanner(const std::vector<SpriteArt>& sprites);     // 1200 × 264
// Title lettering centred on cx with its top at y; returns its height.
int drawTitleLettering(Image& img, int cx, int y, int cell);
// A small arena moment: platforms, archers, enemies and arrows, in a w × h box at (x, y).
void drawArenaScene(Image& img, int x, int y, int w, int h, const std::vector<SpriteArt>& sprites);

} // namespace belvane::artgen
