/*
 * Packs one sprite's four frames into a square sheet, row by row.
 */
#include "tools/artgen/sprite_sheet.hpp"

namespace belvane::artgen {

Image composeSheet(const SpriteArt& art) {
  Image sheet(SheetSize, SheetSize);
  for (int i = 0; i < 4; ++i) {
    Image big = art.frames[static_cast<std::size_t>(i)].scaledNearest(FrameSize, FrameSize);
    // Frame 2 lands at (0, 128).
    sheet.blit(big, (i % 2) * FrameSize, (i / 2) * FrameSize);
  }
  return sheet;
}

} // namespace belvane::artgen
