/*
 * Produces the guide's style sheet and icons from the string constants below, and draws its two
 * device pictures in code. Both pictures are built back to front in final pixel coordinates: a
 * dark canvas, nested rounded rectangles for the device, the game screen, then the enlarged share
 * button and the caption. Later drawing covers earlier drawing, so the order of calls matters.
 * writeInstallAssets is the single entry point and passes the same sprites to both pictures.
 */
#include "tools/artgen/install_assets.hpp"

#include "tools/artgen/backgrounds.hpp"
#include "tools/artgen/image_files.hpp"
#include "tools/artgen/pixel_font.hpp"
#include "tools/artgen/promo_art.hpp"

#include <algorithm>
#include <string>

namespace belvane::artgen {

namespace {

// Ink, Teal and Paper repeat colours written out in the style sheet and icons below, so a palette
// change has to be made in both places.
constexpr Rgba Ink = hex(0x08090c);
constexpr Rgba Frame = hex(0x22262e);
constexpr Rgba Teal = hex(0x7ec8c4);
constexpr Rgba Paper = hex(0xf2f0eb);

// Written to disk as it stands. The panel is a bottom sheet on narrow screens and a 380px card at
// the top right from 768px up. The [hidden] rule is needed because display: flex would otherwise
// override the browser's own hiding of that attribute.
const char* const StylesCss = R"(/* Add-to-home-screen guide */
.nv-install {
  position: fixed;
  inset: auto 0 0 0;
  z-index: 1000;
  display: flex;
  flex-direction: column;
  align-items: center;
  gap: 12px;
  padding: 20px 20px calc(20px + env(safe-area-inset-bottom));
  background: rgba(18, 20, 26, 0.92);
  -webkit-backdrop-filter: blur(18px);
  backdrop-filter: blur(18px);
  border-top: 1px solid rgba(242, 240, 235, 0.12);
  border-radius: 18px 18px 0 0;
  color: #f2f0eb;
  font: 500 15px/1.4 Outfit, "Segoe UI", system-ui, sans-serif;
}
.nv-install[hidden] { display: none; }
.nv-install__logo { width: 44px; height: 44px; }
.nv-install__title { margin: 0; font-size: 17px; font-weight: 700; }
.nv-install__steps { margin: 0; padding: 0; list-style: none; display: grid; gap: 8px; }
.nv-install__steps li { display: flex; align-items: center; gap: 10px; }
.nv-install__icon {
  width: 28px;
  height: 28px;
  flex: none;
  padding: 4px;
  border-radius: 8px;
  background: rgba(242, 240, 235, 0.1);
}
.nv-install__picture { width: 100%; max-width: 520px; height: auto; border-radius: 12px; }
.nv-install__close {
  align-self: stretch;
  min-height: 44px;
  border: 0;
  border-radius: 12px;
  background: #7ec8c4;
  color: #08090c;
  font: inherit;
  font-weight: 700;
}
@media (min-width: 768px) {
  .nv-install { inset: 24px 24px auto auto; width: 380px; border-radius: 18px; }
}
)";

const char* const GlassPuzzleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="1" y="1" width="46" height="46" rx="12" fill="#f2f0eb" fill-opacity="0.14" stroke="#f2f0eb" stroke-opacity="0.3"/>
  <path d="M14 17h6a4 4 0 1 1 8 0h6v6a4 4 0 1 1 0 8v6h-6a4 4 0 1 0-8 0h-6v-6a4 4 0 1 0 0-8z" fill="#7ec8c4"/>
</svg>
)";

// Shares its translucent tile with the puzzle icon. The arrow's blue is also the one used for the
// share glyphs in both pictures, so change them together.
const char* const GlassShareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="1" y="1" width="46" height="46" rx="12" fill="#f2f0eb" fill-opacity="0.14" stroke="#f2f0eb" stroke-opacity="0.3"/>
  <path d="M19 20h-3a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V22a2 2 0 0 0-2-2h-3" fill="none" stroke="#4a9cff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>
  <path d="M24 28V9m-6 6 6-6 6 6" fill="none" stroke="#4a9cff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
)";

// An opaque tile, unlike the glass icons; the single closed path outlines a letter N.
const char* const LogoSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect width="64" height="64" rx="14" fill="#08090c"/>
  <path d="M18 46V18h6l16 18V18h6v28h-6L24 28v18z" fill="#f2f0eb"/>
  <circle cx="49" cy="15" r="4" fill="#7ec8c4"/>
</svg>
)";

const char* const PlusSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <rect x="9" y="9" width="30" height="30" rx="7" fill="none" stroke="#f2f0eb" stroke-width="2.4"/>
  <path d="M24 17v14M17 24h14" stroke="#f2f0eb" stroke-width="2.4" stroke-linecap="round"/>
</svg>
)";

// dx and dy measure how far a pixel lies outside the rectangle shrunk by r on each side. They are
// 0 along the straight parts, so the circle test only trims corners. With x = 0, w = 10, r = 3 the
// inner span is 3 to 6: column 0 gives dx = 3, drawn where dy = 0 but not in the corner row, where
// 9 + 9 exceeds 9.
void roundRect(Image& img, int x, int y, int w, int h, int r, Rgba c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      int dx = std::max({0, x + r - xx, xx - (x + w - 1 - r)});
      int dy = std::max({0, y + r - yy, yy - (y + h - 1 - r)});
      if (dx * dx + dy * dy <= r * r) img.blend(xx, yy, c);
    }
}

// The share glyph (box with an up arrow) in pixels, cell-sized strokes.
void shareGlyph(Image& img, int cx, int cy, int s, Rgba c) {
  img.fillRect(cx - 4 * s, cy - s, s, 6 * s, c);
  img.fillRect(cx + 3 * s, cy - s, s, 6 * s, c);
  img.fillRect(cx - 4 * s, cy + 4 * s, 8 * s, s, c);
  // Two stubs of 2 cells leave a gap of 4 cells in the box's top edge for the arrow shaft to pass
  // through.
  img.fillRect(cx - 4 * s, cy - s, 2 * s, s, c);
  img.fillRect(cx + 2 * s, cy - s, 2 * s, s, c);
  img.fillRect(cx - s / 2, cy - 6 * s, s, 7 * s, c);
  // Each step moves one cell down and one cell out on both sides of the shaft, which makes the
  // arrow head.
  for (int i = 1; i <= 2; ++i) {
    img.fillRect(cx - s / 2 - i * s, cy - 6 * s + i * s, s, s, c);
    img.fillRect(cx - s / 2 + i * s, cy - 6 * s + i * s, s, s, c);
  }
}

// The backdrop is painted at a third of the size and enlarged, giving blocks of about 3 pixels;
// max keeps tiny sizes from reaching 0. Sprites and lettering are added at full size afterwards.
// The separate image lets all of them use coordinates relative to the game, and blit then places
// the result. The title cell scales with the width: 1482 / 90 gives 16 for the tablet, 380 / 90
// gives 4 for the phone.
void gameScreen(Image& img, int x, int y, int w, int h, const std::vector<SpriteArt>& sprites) {
  Image screen = paintTitleScene(std::max(1, w / 3), std::max(1, h / 3)).toImage(w, h);
  drawArenaScene(screen, w / 20, h * 2 / 5, w * 9 / 10, h / 2, sprites);
  drawTitleLettering(screen, w / 2, h / 10, std::max(3, w / 90));
  img.blit(screen, x, y);
}

// The inner tile is s smaller on each side and its corner radius is s smaller too, so the teal rim
// keeps an even width round the corners. With s = 5 the tiles are 90 and 80 pixels wide.
void callout(Image& img, int cx, int cy, int s) {
  roundRect(img, cx - 9 * s, cy - 9 * s, 18 * s, 18 * s, 4 * s, Teal);
  roundRect(img, cx - 8 * s, cy - 8 * s, 16 * s, 16 * s, 3 * s, hex(0x1a2a30));
  // The glyph reaches 6 cells above its centre and 5 below; moved down by one cell it still fits
  // the 16-cell inner tile.
  shareGlyph(img, cx, cy + s, s, hex(0x4a9cff));
}

// The device spans x 150 to 1752 on a 1902-wide canvas, leaving 150 on both sides. Each nested
// rectangle is inset by 6, which leaves the lighter middle one showing as a thin rim.
Image tabletPicture(const std::vector<SpriteArt>& sprites) {
  Image img(1902, 882, Ink);
  roundRect(img, 150, 60, 1602, 762, 60, Frame);
  roundRect(img, 156, 66, 1590, 750, 55, hex(0x3a3f4a));
  roundRect(img, 162, 72, 1578, 738, 50, Frame);
  img.fillRect(210, 150, 1482, 612, Ink);
  img.fillRect(210, 110, 1482, 40, hex(0x1a1d24));
  shareGlyph(img, 1600, 130, 2, hex(0x4a9cff));
  gameScreen(img, 210, 150, 1482, 612, sprites);
  // Spans y 83 to 173 and so overlaps the game, which starts at 150; it has to be drawn after
  // gameScreen.
  callout(img, 1600, 128, 5);
  const char* text = "TAP SHARE, THEN ADD TO HOME SCREEN";
  // 951 is half the canvas width, so subtracting half the text width centres the caption. Its
  // 28-pixel letters start at 836, below the device's lower edge at 822.
  drawText(img, text, 951 - textWidth(text, 4) / 2, 836, 4, Paper, 2);
  return img;
}

// Same build as the tablet, but upright, with the bar holding the share button at the bottom. The
// game fills only a 380 × 214 band, so the dark screen shows above and below it.
Image phonePicture(const std::vector<SpriteArt>& sprites) {
  Image img(1014, 882, Ink);
  roundRect(img, 287, 20, 440, 790, 60, Frame);
  roundRect(img, 293, 26, 428, 778, 55, hex(0x3a3f4a));
  roundRect(img, 299, 32, 416, 766, 50, Frame);
  img.fillRect(317, 90, 380, 600, Ink);
  gameScreen(img, 317, 150, 380, 214, sprites);
  img.fillRect(317, 700, 380, 60, hex(0x1a1d24));
  shareGlyph(img, 507, 732, 2, hex(0x4a9cff));
  callout(img, 507, 730, 4);
  const char* text = "TAP SHARE, THEN ADD TO HOME SCREEN";
  drawText(img, text, 507 - textWidth(text, 3) / 2, 836, 3, Paper, 2);
  return img;
}

} // namespace

// The writers create the folders. An exception from one of them ends the run here, leaving the
// files already written in place. The pictures go out without alpha because their canvases are
// filled from the start.
void writeInstallAssets(const std::filesystem::path& installDir,
                        const std::vector<SpriteArt>& sprites) {
  const std::filesystem::path home = installDir / "assets" / "homescreen";
  writeBytes(installDir / "styles.css", StylesCss);
  writeBytes(home / "glass-puzzle.svg", GlassPuzzleSvg);
  writeBytes(home / "glass-share.svg", GlassShareSvg);
  writeBytes(home / "logo-norvik.svg", LogoSvg);
  writeBytes(home / "plus.svg", PlusSvg);
  writePng(home / "ob-ipad.png", tabletPicture(sprites), false);
  writePng(home / "ob-phone.png", phonePicture(sprites), false);
}

} // namespace belvane::artgen
