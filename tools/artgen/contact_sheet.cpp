/*
 * Works in two stages: it first measures every row and column, since the canvas is allocated once
 * at its final size, then paints downwards with a running y. Sprites take one row each,
 * backgrounds follow in a four-column grid, and the extras stack at the left. The height sum and
 * the later steps of y must use the same row heights and gaps, or the last pieces run off the
 * canvas and are clipped.
 */
#include "tools/artgen/contact_sheet.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

namespace {
constexpr int Gap = 8;
constexpr Rgba Backdrop = hex(0x08090c);
constexpr Rgba Cell = hex(0x161a22);
} // namespace

Image drawContactSheet(const std::vector<SpriteArt>& sprites, const std::vector<Image>& backgrounds,
                       const std::vector<Image>& extras) {
  const int thumbW = 320, thumbH = 180;
  int slot1 = 0, slot2 = 0, tallest = FrameSize;
  for (const SpriteArt& a : sprites) {
    // Slots fit the widest sprite, so columns line up from row to row. A box 51.8 wide asks for 52
    // + 4 = 56 at game size and 104 + 4 = 108 at double size.
    slot1 = std::max(slot1, static_cast<int>(std::ceil(a.boxW)) + 4);
    slot2 = std::max(slot2, static_cast<int>(std::ceil(a.boxW * 2)) + 4);
    tallest = std::max(tallest, static_cast<int>(std::ceil(a.boxH * 2)) + 8);
  }
  const int rowH = tallest + Gap;
  const int width = Gap + 4 * (slot1 + Gap) + 4 * (slot2 + Gap) + 4 * (FrameSize + Gap);
  // Rounds up to whole rows of four: 7 backgrounds give (7 + 3) / 4 = 2.
  const int bgRows = (static_cast<int>(backgrounds.size()) + 3) / 4;
  int extrasH = 0;
  for (const Image& e : extras) extrasH += e.height() / 2 + Gap;
  const int height =
      Gap + static_cast<int>(sprites.size()) * rowH + bgRows * (thumbH + Gap) + extrasH + Gap;
  Image out(std::max(width, Gap + 4 * (thumbW + Gap)), height, Backdrop);
  int y = Gap;
  for (const SpriteArt& art : sprites) {
    int x = Gap;
    for (int scale = 1; scale <= 2; ++scale) {
      int w = static_cast<int>(std::lround(art.boxW * static_cast<float>(scale)));
      int h = static_cast<int>(std::lround(art.boxH * static_cast<float>(scale)));
      int slot = scale == 1 ? slot1 : slot2;
      for (const Image& f : art.frames) {
        out.fillRect(x, y, slot, tallest, Cell);
        Image big = f.scaledNearest(FrameSize, FrameSize);
        // Centred across the slot and standing four pixels above its bottom edge, so sprites of
        // different heights share a ground line.
        out.blit(big.scaledSmooth(w, h), x + (slot - w) / 2, y + tallest - h - 4);
        x += slot + Gap;
      }
    }
    for (const Image& f : art.frames) {
      out.fillRect(x, y + tallest - FrameSize, FrameSize, FrameSize, Cell);
      out.blit(f.scaledNearest(FrameSize, FrameSize), x, y + tallest - FrameSize);
      x += FrameSize + Gap;
    }
    y += rowH;
  }
  for (std::size_t i = 0; i < backgrounds.size(); ++i) {
    int x = Gap + static_cast<int>(i % 4) * (thumbW + Gap);
    int ty = y + static_cast<int>(i / 4) * (thumbH + Gap);
    out.blit(backgrounds[i].scaledSmooth(thumbW, thumbH), x, ty);
  }
  y += bgRows * (thumbH + Gap);
  for (const Image& e : extras) {
    out.blit(e.scaledSmooth(e.width() / 2, e.height() / 2), Gap, y);
    y += e.height() / 2 + Gap;
  }
  return out;
}

} // namespace belvane::artgen
