// A low-resolution painting surface for the scenes (backgrounds, social images, guide pictures):
// float RGB, hard-edged shapes plus soft additive glows. `toImage` posterises with an ordered
// dither and enlarges with crisp edges, so scenes share the sprites' pixel-art look.
#pragma once

#include "tools/artgen/image.hpp"
#include "tools/artgen/pixel_sprite.hpp"

#include <cstdint>
#include <vector>

namespace belvane::artgen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb rgb(std::uint32_t hexValue);
Rgb lerp(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);

class Paint {
public:
  Paint(int w, int h, Rgb fill = {});
  int width() const { return w_; }
  int height() const { return h_; }
  Rgb get(int x, int y) const;
  void set(int x, int y, Rgb c);
  // Mix c over the pixel by `alpha`.
  void over(int x, int y, Rgb c, float alpha);
  void verticalGradient(Rgb top, Rgb bottom);
  void rect(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f); // inclusive
  void ellipse(float cx, float cy, float rx, float ry, Rgb c, float alpha = 1.0f);
  void polygon(const std::vector<Pt>& pts, Rgb c, float alpha = 1.0f);
  void line(Pt a, Pt b, float width, Rgb c, float alpha = 1.0f);
  // Additive light falling off as (1 − d/r)².
  void glow(float cx, float cy, float r, Rgb c, float strength);
  // Darkens towards the edges (edge > 0) or the centre region (centre > 0).
  void vignette(float edge, float centre);
  // Bricks in a rectangle: rows of `bw` × `bh` with half-brick offsets, each brick varied.
  void bricks(int x0, int y0, int x1, int y1, int bw, int bh, Rgb base, Rgb mortar, float vary,
              std::uint32_t seed);
  // Posterise (step 1/levels, ordered dither) and enlarge to outW × outH.
  Image toImage(int outW, int outH, int levels = 40) const;

private:
  int w_, h_;
  std::vector<Rgb> px_;
};

} // namespace belvane::artgen
