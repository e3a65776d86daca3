/*
 * Implements colour conversion, compositing and resampling over a row-major pixel array. Colour
 * results pass through toByte(), which absorbs rounding and overshoot. blit() relies on blend()
 * for both clipping and transparency, whereas fillRect() clips for itself and replaces pixels
 * outright. The scaling methods leave their source untouched and return a new image.
 */
#include "tools/artgen/image.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

namespace {
std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
} // namespace

Rgba hsl(float h, float s, float l, std::uint8_t a) {
  float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  float hp = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f) / 60.0f;
  float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  if (hp < 1) {
    r = c, g = x;
  } else if (hp < 2) {
    r = x, g = c;
  } else if (hp < 3) {
    g = c, b = x;
  } else if (hp < 4) {
    g = x, b = c;
  } else if (hp < 5) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  float m = l - c / 2.0f;
  return {toByte((r + m) * 255.0f), toByte((g + m) * 255.0f), toByte((b + m) * 255.0f), a};
}

Rgba mix(Rgba a, Rgba b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) {
    return toByte(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Image::Image(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), fill) {}

// The early return for zero alpha also keeps oa above zero for the division. That division undoes
// the alpha weighting: half-strength white over an empty pixel stays white with alpha 128, and
// over opaque black becomes grey 128.
void Image::blend(int x, int y, Rgba c, float alpha) {
  if (!inside(x, y)) return;
  float sa = static_cast<float>(c.a) / 255.0f * alpha;
  if (sa <= 0.0f) return;
  Rgba& d = at(x, y);
  float da = static_cast<float>(d.a) / 255.0f;
  float oa = sa + da * (1.0f - sa);
  auto ch = [&](std::uint8_t s, std::uint8_t dd) {
    return toByte((static_cast<float>(s) * sa + static_cast<float>(dd) * da * (1.0f - sa)) / oa);
  };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), toByte(oa * 255.0f)};
}

void Image::fillRect(int x, int y, int w, int h, Rgba c) {
  for (int yy = std::max(0, y); yy < std::min(h_, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(w_, x + w); ++xx) at(xx, yy) = c;
}

void Image::blit(const Image& src, int dx, int dy) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) blend(dx + x, dy + y, src.at(x, y));
}

// Integer division keeps the index inside the source: widening 4 pixels to 6 reads 0, 0, 1, 2, 2,
// 3.
Image Image::scaledNearest(int w, int h) const {
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    int sy = y * h_ / h;
    for (int x = 0; x < w; ++x) out.at(x, y) = at(x * w_ / w, sy);
  }
  return out;
}

Image Image::scaledSmooth(int w, int h) const {
  Image out(w, h);
  double fx = static_cast<double>(w_) / w;
  double fy = static_cast<double>(h_) / h;
  for (int y = 0; y < h; ++y) {
    double y0 = y * fy, y1 = (y + 1) * fy;
    for (int x = 0; x < w; ++x) {
      double x0 = x * fx, x1 = (x + 1) * fx;
      double acc[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = static_cast<int>(y0); sy < std::min(h_, static_cast<int>(std::ceil(y1)));
           ++sy) {
        // Weights are the overlap of source and target pixels. Shrinking 3 to 2, the first target
        // spans 0 to 1.5 and takes all of pixel 0 and half of pixel 1.
        double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
        for (int sx = static_cast<int>(x0); sx < std::min(w_, static_cast<int>(std::ceil(x1)));
             ++sx) {
          double wgt = wy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
          const Rgba& p = at(sx, sy);
          double a = p.a / 255.0 * wgt;
          acc[0] += p.r * a;
          acc[1] += p.g * a;
          acc[2] += p.b * a;
          acc[3] += a;
          area += wgt;
        }
      }
      // A fully transparent area has no colour to average, so the pixel keeps its empty default.
      if (acc[3] <= 0) continue;
      // Colour is divided by the summed alpha and alpha by the area, so half red, half empty gives
      // pure red at alpha 128, with no dark fringe.
      out.at(x, y) = {toByte(static_cast<float>(acc[0] / acc[3])),
                      toByte(static_cast<float>(acc[1] / acc[3])),
                      toByte(static_cast<float>(acc[2] / acc[3])),
                      toByte(static_cast<float>(acc[3] / area * 255.0))};
    }
  }
  return out;
}

} // namespace belvane::artgen
