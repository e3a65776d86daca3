// One sprite sheet: four frames of a pixel drawing, enlarged with crisp edges into the 2 × 2 grid
// of 128 × 128 cells that the game's sprite bank cuts up (frame 0 top left, 3 bottom right).
#pragma once

#include "tools/artgen/image.hpp"

#include <array>
#include <string>

namespace belvane::artgen {

inline constexpr int FrameSize = 128;
inline constexpr int SheetSize = 2 * FrameSize;

struct SpriteArt {
  std::string name; // file name without ".png"
  float boxW = 0;   // size the game draws a frame at, in arena units
  float boxH = 0;
  std::array<Image, 4> frames; // the low-resolution drawings
};

Image composeSheet(const SpriteArt& art);

} // namespace belvane::artgen
