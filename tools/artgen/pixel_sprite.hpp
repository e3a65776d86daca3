// A low-resolution drawing of one sprite frame, made of materials rather than colours. Shapes are
// filled with a material id; `render` then lights every material from the top left (a light rim,
// a mid body, a dark rim at the bottom and right), rings the figure with a dark outline, and gives
// an RGBA image one pixel per cell. The sheet builder enlarges it with crisp edges, so every
// sprite shares one pixel size and one look.
#pragma once

#include "tools/artgen/image.hpp"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace belvane::artgen {

struct Material {
  Rgba light;
  Rgba mid;
  Rgba dark;
  bool shaded = true;   // false: always `mid` (glows, eyes)
  bool outlined = true; // false: no outline around it (sparks, smoke)
};

enum class Shade { Auto = -1, Light = 0, Mid = 1, Dark = 2 };

using Pt = std::pair<float, float>;

class PixelSprite {
public:
  // Material 0 is "empty"; `mats[0]` is ignored.
  PixelSprite(int w, int h, std::vector<Material> mats, Rgba outline);

  int width() const { return w_; }
  int height() const { return h_; }
  int materialAt(int x, int y) const;

  void dot(int x, int y, int mat, Shade s = Shade::Auto);
  void rect(int x0, int y0, int x1, int y1, int mat, Shade s = Shade::Auto); // inclusive corners
  void ellipse(float cx, float cy, float rx, float ry, int mat, Shade s = Shade::Auto);
  // A stroke of the given width between two points (width 1: one-pixel stepped line).
  void line(Pt a, Pt b, float width, int mat, Shade s = Shade::Auto);
  void polyline(std::initializer_list<Pt> pts, float width, int mat, Shade s = Shade::Auto);
  void polygon(std::initializer_list<Pt> pts, int mat, Shade s = Shade::Auto);
  void polygon(const std::vector<Pt>& pts, int mat, Shade s = Shade::Auto);
  // Sets the shade of already drawn cells of `mat` inside the ellipse (highlights, shadows).
  void shadeEllipse(float cx, float cy, float rx, float ry, int mat, Shade s);

  Image render() const;

private:
  struct Cell {
    std::uint8_t mat = 0;
    Shade shade = Shade::Auto;
  };
  Cell* cell(int x, int y);
  const Cell* cell(int x, int y) const;
  void put(int x, int y, int mat, Shade s);

  int w_;
  int h_;
  std::vector<Material> mats_;
  Rgba outline_;
  std::vector<Cell> cells_;
};

} // namespace belvane::artgen
