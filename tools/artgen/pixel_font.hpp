// A 5 × 7 pixel font of our own for the title lettering and captions of the social images and
// guide pictures. Capitals, digits and a little punctuation; other characters draw as blanks.
#pragma once

#include "tools/artgen/image.hpp"

#include <string_view>

namespace belvane::artgen {

// Width in pixels of `text` at the given cell size (5 cells per glyph plus 1 of spacing).
int textWidth(std::string_view text, int cell);
// Draws `text` with its top-left corner at (x, y); each font pixel is a cell × cell square, with a
// dark drop shade of `shadow` cells when shadow > 0.
void drawText(Image& img, std::string_view text, int x, int y, int cell, Rgba colour,
              int shadow = 0, Rgba shade = hex(0x08090c));

} // namespace belvane::artgen
