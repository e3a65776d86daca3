/*
 * Draws the title lettering, the icons and the social images. The card and the banner follow the
 * same path: a painted background enlarged three times, the arena scene over it, then the title
 * and a tag line placed by the height the lettering returns. Later drawing covers earlier drawing,
 * so that order matters. The scene takes its positions as fractions of its box, which lets one
 * layout serve both images.
 */
#include "tools/artgen/promo_art.hpp"

#include "tools/artgen/backgrounds.hpp"
#include "tools/artgen/paint.hpp"
#include "tools/artgen/pixel_font.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

namespace {

constexpr Rgba Ink = hex(0x08090c);
constexpr Rgba Coral = hex(0xc96b56);
constexpr Rgba Teal = hex(0x7ec8c4);

const SpriteArt* findSprite(const std::vector<SpriteArt>& sprites, const std::string& name) {
  for (const SpriteArt& s : sprites)
    if (s.name == name) return &s;
  return nullptr;
}

// Draws one frame at `k` times its game size with its box's bottom centre at (cx, bottom).
void stamp(Image& img, const std::vector<SpriteArt>& sprites, const char* name, int frame, int cx,
           int bottom, float k, bool mirrored = false) {
  const SpriteArt* s = findSprite(sprites, name);
  // A name not in the list is left out silently, so a renamed sprite just vanishes from the scene.
  if (!s) return;
  int w = static_cast<int>(std::lround(s->boxW * k)),
      h = static_cast<int>(std::lround(s->boxH * k));
  Image f = s->frames[static_cast<std::size_t>(frame)].scaledNearest(w, h);
  if (mirrored) {
    Image m(w, h);
    // Mirrored into a second image, since in place the right half would read columns already
    // overwritten.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.at(x, y) = f.at(w - 1 - x, y);
    f = m;
  }
  img.blit(f, cx - w / 2, bottom - h);
}

// Each fill lies over the one before: ink two pixels beyond the box, the body, a top band of at
// least 3 pixels (4 for h 16), and a darker line at the bottom.
void platform(Image& img, int x, int y, int w, int h, Rgba body, Rgba top) {
  img.fillRect(x - 2, y - 2, w + 4, h + 4, Ink);
  img.fillRect(x, y, w, h, body);
  img.fillRect(x, y, w, std::max(3, h / 4), top);
  img.fillRect(x, y + h - 2, w, 2, mix(body, Ink, 0.4f));
}

} // namespace

// The colours are Ink, Coral and Teal written out again, so a change to those constants must be
// made here too.
std::string faviconSvg() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
         "viewBox=\"0 0 32 32\">\n"
         "  <rect width=\"32\" height=\"32\" rx=\"7\" fill=\"#08090c\"/>\n"
         "  <path d=\"M16 4.5 25 12.5V27H7V12.5Z\" fill=\"#c96b56\"/>\n"
         "  <circle cx=\"16\" cy=\"13\" r=\"2.6\" fill=\"#7ec8c4\"/>\n"
         "  <path d=\"M13.2 27v-5.2a2.8 2.8 0 0 1 5.6 0V27Z\" fill=\"#7ec8c4\"/>\n"
         "</svg>\n";
}

Image drawHomeIcon() {
  // Drawn on a 36-cell grid and enlarged five times: the favicon's tower in pixels.
  Image low(36, 36);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x) {
      // Distance past the inner square 6 to 29, which rounds the corners: (2, 2) gives 16 + 16 =
      // 32 and is filled, (1, 2) gives 25 + 16 = 41 and stays clear.
      int dx = std::max({0, 6 - x, x - 29}), dy = std::max({0, 6 - y, y - 29});
      if (dx * dx + dy * dy <= 36) low.at(x, y) = Ink;
    }
  for (int y = 5; y < 31; ++y) {
    int half = y < 14 ? (y - 5) + 1 : 10;
    for (int x = 18 - half; x < 18 + half; ++x)
      low.at(x, y) = y < 14 || x == 18 - half ? mix(Coral, hex(0xffffff), 0.18f) : Coral;
  }
  for (int y = 11; y <= 16; ++y)
    for (int x = 15; x <= 20; ++x)
      if ((x - 17.5) * (x - 17.5) + (y - 13.5) * (y - 13.5) <= 7.5) low.at(x, y) = Teal;
  low.fillRect(15, 24, 6, 7, Teal);
  low.fillRect(16, 23, 4, 1, Teal);
  return low.scaledNearest(180, 180);
}

int drawTitleLettering(Image& img, int cx, int y, int cell) {
  const char* title = "BELVANE";
  int w = textWidth(title, cell);
  int x = cx - w / 2;
  int o = std::max(2, cell / 3);
  // Shadow first, then nine shifted copies for the outline, then the face, so each covers the
  // last.
  drawText(img, title, x + o, y + o * 2, cell, Ink);
  for (int dy = -o; dy <= o; dy += o)
    for (int dx = -o; dx <= o; dx += o) drawText(img, title, x + dx, y + dy, cell, Ink);
  drawText(img, title, x, y, cell, Coral);
  // Light on the upper half of every stroke.
  Image hi(img.width(), img.height());
  // Drawn apart as a mask: its alpha tells letter pixels from the background at the same place.
  drawText(hi, title, x, y, cell, hex(0xf0a58a));
  for (int yy = y; yy < y + cell * 7; ++yy) {
    // Of the seven cell rows only the top three are lit, each in its upper half: with cell 16,
    // pixel rows 0-7, 16-23 and 32-39.
    if (((yy - y) / cell) % 7 > 2) continue;
    if ((yy - y) % cell >= cell / 2 && (yy - y) / cell == 2) continue;
    for (int xx = x; xx < x + w; ++xx)
      if (hi.inside(xx, yy) && hi.at(xx, yy).a > 0 && (yy - y) % cell < cell / 2)
        img.at(xx, yy) = hi.at(xx, yy);
  }
  // Measured from y this reaches the shadow's lower edge: for cell 16, 112 + 10 = 122.
  return cell * 7 + o * 2;
}

void drawArenaScene(Image& img, int x, int y, int w, int h, const std::vector<SpriteArt>& sprites) {
  // Platforms in the first floor's colours, sized relative to the scene box.
  const Rgba body = hex(0x3d2418), top = hex(0xd4894a);
  float k = static_cast<float>(h) / 300.0f;
  auto px = [&](float fx) { return x + static_cast<int>(fx * static_cast<float>(w)); };
  auto py = [&](float fy) { return y + static_cast<int>(fy * static_cast<float>(h)); };
  int ph = std::max(8, static_cast<int>(16 * k));
  platform(img, px(0.05f), py(0.62f), static_cast<int>(static_cast<float>(w) * 0.3f), ph, body,
           top);
  platform(img, px(0.62f), py(0.5f), static_cast<int>(static_cast<float>(w) * 0.33f), ph, body,
           top);
  // The floor runs past the box: in the card it starts at 250 + 334 = 584 and is 38 high, so
  // callers leave room below.
  platform(img, px(0.0f), py(0.93f), w, ph * 2, body, top);
  platform(img, px(0.4f), py(0.78f), static_cast<int>(static_cast<float>(w) * 0.2f), ph,
           hex(0x5c3a24), hex(0xc48a52));
  stamp(img, sprites, "p1-shoot", 0, px(0.17f), py(0.62f) + static_cast<int>(4 * k), 1.5f * k);
  stamp(img, sprites, "p1-run", 1, px(0.5f), py(0.78f) + static_cast<int>(4 * k), 1.5f * k, true);
  stamp(img, sprites, "skeleton", 0, px(0.78f), py(0.5f) + static_cast<int>(2 * k), 1.5f * k, true);
  stamp(img, sprites, "golem", 2, px(0.86f), py(0.93f) + static_cast<int>(2 * k), 1.5f * k, true);
  stamp(img, sprites, "slime", 0, px(0.3f), py(0.93f) + static_cast<int>(2 * k), 1.5f * k, true);
  stamp(img, sprites, "bat", 1, px(0.55f), py(0.28f), 1.5f * k, true);
  stamp(img, sprites, "imp", 2, px(0.08f), py(0.35f), 1.5f * k);
  stamp(img, sprites, "arrow-bolt", 0, px(0.42f), py(0.49f), 1.5f * k);
  stamp(img, sprites, "arrow-frost", 1, px(0.62f), py(0.3f), 1.3f * k, true);
}

Image drawSocialCard(const std::vector<SpriteArt>& sprites) {
  Image img = paintTitleScene(400, 210).toImage(1200, 630);
  drawArenaScene(img, 60, 250, 1080, 360, sprites);
  int th = drawTitleLettering(img, 600, 48, 16);
  const char* tag = "CLIMB THE TOWER. FIRE ARROWS.";
  // 48 + 122 + 18 puts the tag's top at 188, above the scene box at 250.
  drawText(img, tag, 600 - textWidth(tag, 4) / 2, 48 + th + 18, 4, hex(0xf2f0eb), 2);
  return img;
}

Image drawBanner(const std::vector<SpriteArt>& sprites) {
  Image img = paintTitleScene(400, 88).toImage(1200, 264);
  drawArenaScene(img, 620, 24, 560, 230, sprites);
  int th = drawTitleLettering(img, 310, 70, 10);
  const char* tag = "ARENA ARCHERY FOR 1-4";
  drawText(img, tag, 310 - textWidth(tag, 3) / 2, 70 + th + 14, 3, hex(0xf2f0eb), 2);
  return img;
}

} // namespace belvane::artgen
