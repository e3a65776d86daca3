/*
 * Draws the art and writes it under outDir, in an order set by use. The sprites come first because
 * the social images, install assets and contact sheet are built from them. The backgrounds are
 * moved into their own list for the contact sheet, which comes last.
 */
#include "tools/artgen/web_art.hpp"

#include "tools/artgen/archer_art.hpp"
#include "tools/artgen/arrow_art.hpp"
#include "tools/artgen/backgrounds.hpp"
#include "tools/artgen/contact_sheet.hpp"
#include "tools/artgen/enemy_art.hpp"
#include "tools/artgen/image_files.hpp"
#include "tools/artgen/install_assets.hpp"
#include "tools/artgen/kill_sample.hpp"
#include "tools/artgen/promo_art.hpp"

#include <future>
#include <vector>

namespace belvane::artgen {

void writeWebArt(const std::filesystem::path& outDir) {
  std::vector<SpriteArt> sprites;
  for (SpriteArt& a : drawArcherSheets()) sprites.push_back(std::move(a));
  for (SpriteArt& a : drawEnemySheets()) sprites.push_back(std::move(a));
  for (SpriteArt& a : drawArrowSheets()) sprites.push_back(std::move(a));
  for (SpriteArt& a : drawEffectSheets()) sprites.push_back(std::move(a));
  for (const SpriteArt& a : sprites)
    writePng(outDir / "sprites" / (a.name + ".png"), composeSheet(a));
  // The backgrounds are encoded side by side: each takes seconds at libwebp's strongest effort.
  std::vector<Background> drawn = drawBackgrounds();
  std::vector<std::future<std::string>> encoded;
  for (const Background& b : drawn) {
    // The task reads b by reference, so drawn must keep its size and images until the result is
    // fetched.
    encoded.push_back(std::async(std::launch::async, [&b] { return encodeWebpLossless(b.image); }));
  }
  std::vector<Image> backgrounds;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // get waits for this background's task, so its image can be moved away on the next line.
    writeBytes(outDir / "maps" / (drawn[i].name + ".webp"), encoded[i].get());
    backgrounds.push_back(std::move(drawn[i].image));
  }
  writeBytes(outDir / "favicon.svg", faviconSvg());
  writeBytes(outDir / "sfx" / "kill.wav", encodeWav(synthKillCall(), KillRate));
  std::vector<Image> extras{drawHomeIcon(), drawSocialCard(sprites), drawBanner(sprites)};
  // Positions in extras are fixed by the list above.
  writePng(outDir / "__norvik" / "icon-180.png", extras[0], false);
  writeJpeg(outDir / "og.jpg", extras[1], 88);
  writeJpeg(outDir / "x-banner.jpg", extras[2], 88);
  writeInstallAssets(outDir / "__norvik" / "install", sprites);
  writePng(outDir / ".contact.png", drawContactSheet(sprites, backgrounds, extras), false, 2);
}

} // namespace belvane::artgen
