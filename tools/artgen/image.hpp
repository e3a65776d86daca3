// RGBA8 raster shared by every generator: sprites are assembled in it, scenes are resampled into
// it, and the file writers take it as it is. Blending is plain source-over in sRGB.
#pragma once

#include <cstdint>
#include <vector>

namespace belvane::artgen {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  bool operator==(const Rgba&) const = default;
};

// 0xRRGGBB as an opaque colour (or with the given alpha).
constexpr Rgba hex(std::uint32_t v, std::uint8_t a = 255) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v), a};
}

// Colour from hue (degrees), saturation and lightness (0..1), like CSS hsl().
Rgba hsl(float h, float s, float l, std::uint8_t a = 255);

// Channel-wise mix of two colours, t in [0, 1] (alpha mixed too).
Rgba mix(Rgba a, Rgba b, float t);

class Image {
public:
  Image() = default;
  Image(int w, int h, Rgba fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba& at(int x, int y) { return px_[static_cast<std::size_t>(y * w_ + x)]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }
  const std::vector<Rgba>& pixels() const { return px_; }

  // Source-over of c (its alpha times `alpha`); ignores points outside.
  void blend(int x, int y, Rgba c, float alpha = 1.0f);
  void fillRect(int x, int y, int w, int h, Rgba c);
  // Source-over of the whole of src with its top-left corner at (dx, dy).
  void blit(const Image& src, int dx, int dy);
  // Nearest-neighbour resample (crisp pixel-art enlargement, also non-integer factors).
  Image scaledNearest(int w, int h) const;
  // Area-averaged resample with premultiplied alpha (what a browser shows when it shrinks).
  Image scaledSmooth(int w, int h) const;

private:
  int w_ = 0;
  int h_ = 0;
  std::vector<Rgba> px_;
};

} // namespace belvane::artgen
