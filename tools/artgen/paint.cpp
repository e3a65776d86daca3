/*
 * Implements a float RGB canvas and its conversion to a finished 8-bit image. Shapes test pixel
 * centres against their geometry and mix colour in through over, while glow and vignette change
 * the stored pixels directly. Colours are not limited to 0..1 while painting; toImage clamps them
 * at the end. Each call works on what is already there, so the order of calls shapes the picture.
 */
#include "tools/artgen/paint.hpp"

#include "tools/artgen/noise.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

Rgb rgb(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
          static_cast<float>(v & 255) / 255.0f};
}
Rgb lerp(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}

Paint::Paint(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), fill) {}

// Reading outside the canvas returns the nearest edge pixel, whereas set and over ignore such
// positions.
Rgb Paint::get(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  return px_[static_cast<std::size_t>(y * w_ + x)];
}

void Paint::set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<std::size_t>(y * w_ + x)] = c;
}

void Paint::over(int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  Rgb& d = px_[static_cast<std::size_t>(y * w_ + x)];
  d = lerp(d, c, std::clamp(alpha, 0.0f, 1.0f));
}

void Paint::verticalGradient(Rgb top, Rgb bottom) {
  for (int y = 0; y < h_; ++y) {
    // Dividing by h_ - 1 makes the last row exactly `bottom`: 5 rows give 0, 0.25, 0.5, 0.75 and
    // 1. The canvas needs at least two rows.
    Rgb c = lerp(top, bottom, static_cast<float>(y) / static_cast<float>(h_ - 1));
    for (int x = 0; x < w_; ++x) set(x, y, c);
  }
}

void Paint::rect(int x0, int y0, int x1, int y1, Rgb c, float alpha) {
  for (int y = std::max(0, std::min(y0, y1)); y <= std::min(h_ - 1, std::max(y0, y1)); ++y)
    for (int x = std::max(0, std::min(x0, x1)); x <= std::min(w_ - 1, std::max(x0, x1)); ++x)
      over(x, y, c, alpha);
}

void Paint::ellipse(float cx, float cy, float rx, float ry, Rgb c, float alpha) {
  // The cast drops the fraction, so the box is widened by a pixel to lose none at the rim; the
  // test below decides what is drawn.
  int y0 = std::max(0, static_cast<int>(cy - ry) - 1),
      y1 = std::min(h_ - 1, static_cast<int>(cy + ry) + 1);
  int x0 = std::max(0, static_cast<int>(cx - rx) - 1),
      x1 = std::min(w_ - 1, static_cast<int>(cx + rx) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - cx) / rx,
            dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) over(x, y, c, alpha);
    }
}

// Even-odd scanline fill: for each row it collects where the edges cross the row's centre line,
// sorts the crossings and fills between pairs. An empty list draws nothing, since minY then stays
// far below the canvas.
void Paint::polygon(const std::vector<Pt>& pts, Rgb c, float alpha) {
  float minY = 1e9f, maxY = -1e9f;
  for (const Pt& p : pts) {
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
  }
  for (int y = std::max(0, static_cast<int>(minY));
       y <= std::min(h_ - 1, static_cast<int>(maxY) + 1); ++y) {
    float py = static_cast<float>(y) + 0.5f;
    std::vector<float> xs;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Pt& p = pts[i];
      const Pt& q = pts[j];
      // Comparing both ends in the same way counts a corner shared by two edges consistently and
      // skips horizontal edges, so the division never meets a zero height.
      if ((p.second > py) != (q.second > py))
        xs.push_back((q.first - p.first) * (py - p.second) / (q.second - p.second) + p.first);
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Picks the pixels whose centres lie between the crossings: 2.2 and 5.7 give columns 2 to 5,
      // with centres 2.5 to 5.5.
      int xa = static_cast<int>(std::ceil(xs[k] - 0.5f)),
          xb = static_cast<int>(std::floor(xs[k + 1] - 0.5f));
      for (int x = std::max(0, xa); x <= std::min(w_ - 1, xb); ++x) over(x, y, c, alpha);
    }
  }
}

void Paint::line(Pt a, Pt b, float width, Rgb c, float alpha) {
  float r = width * 0.5f;
  float vx = b.first - a.first, vy = b.second - a.second;
  // The lower limit avoids dividing by zero when both ends coincide; such a line comes out as a
  // dot.
  float len2 = std::max(1e-6f, vx * vx + vy * vy);
  int x0 = static_cast<int>(std::min(a.first, b.first) - r) - 1,
      x1 = static_cast<int>(std::max(a.first, b.first) + r) + 1;
  int y0 = static_cast<int>(std::min(a.second, b.second) - r) - 1,
      y1 = static_cast<int>(std::max(a.second, b.second) + r) + 1;
  for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
      float px = static_cast<float>(x) + 0.5f - a.first,
            py = static_cast<float>(y) + 0.5f - a.second;
      // t is the nearest point along the segment. Clamping it to the ends gives the line round
      // caps.
      float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
      float ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= r * r) over(x, y, c, alpha);
    }
}

void Paint::glow(float cx, float cy, float r, Rgb c, float strength) {
  int y0 = std::max(0, static_cast<int>(cy - r)), y1 = std::min(h_ - 1, static_cast<int>(cy + r));
  int x0 = std::max(0, static_cast<int>(cx - r)), x1 = std::min(w_ - 1, static_cast<int>(cx + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy) / r;
      if (d >= 1.0f) continue;
      // At half the radius a strength of 1 adds a quarter of c. Sums may pass 1, so overlapping
      // glows build up.
      float k = (1.0f - d) * (1.0f - d) * strength;
      Rgb& p = px_[static_cast<std::size_t>(y * w_ + x)];
      p = {p.r + c.r * k, p.g + c.g * k, p.b + c.b * k};
    }
}

void Paint::vignette(float edge, float centre) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float dx = (static_cast<float>(x) / static_cast<float>(w_) - 0.5f) * 2.0f;
      float dy = (static_cast<float>(y) / static_cast<float>(h_) - 0.5f) * 2.0f;
      // The 0.8 makes the sides darken less than the top and bottom. Edge darkening starts at d2 =
      // 0.35 and is full from 1.35, so with edge 0.4 and centre 0 the top left corner (d2 = 1.8)
      // keeps 0.6 of its colour. The centre term ends at d2 = 0.625.
      float d2 = dx * dx * 0.8f + dy * dy;
      float k = 1.0f - edge * std::clamp(d2 - 0.35f, 0.0f, 1.0f) -
                centre * std::clamp(1.0f - d2 * 1.6f, 0.0f, 1.0f);
      Rgb& p = px_[static_cast<std::size_t>(y * w_ + x)];
      p = scale(p, std::max(0.0f, k));
    }
}

void Paint::bricks(int x0, int y0, int x1, int y1, int bw, int bh, Rgb base, Rgb mortar, float vary,
                   std::uint32_t seed) {
  for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y) {
    // Rows and columns count from the unclipped x0 and y0, so the pattern stays put when the
    // rectangle starts off the canvas. With bw = 8, odd rows shift by 4. The last row and column
    // of each cell are mortar.
    int row = (y - y0) / bh;
    int ry = (y - y0) % bh;
    int offset = (row % 2) * (bw / 2);
    for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
      int col = (x - x0 + offset) / bw;
      int rx = (x - x0 + offset) % bw;
      if (ry == bh - 1 || rx == bw - 1) {
        set(x, y, mortar);
        continue;
      }
      // Hashed per brick, so the whole brick gets one tone, up to vary / 2 lighter or darker; the
      // grain then varies it per pixel.
      float v = hash2(col, row, seed) - 0.5f;
      float grain =
          fbm(static_cast<float>(x) * 0.3f, static_cast<float>(y) * 0.3f, 2, seed + 7u) - 0.5f;
      Rgb c = scale(base, 1.0f + v * vary + grain * vary * 0.6f);
      if (ry == 0) c = scale(c, 1.18f); // lit top edge
      if (rx == bw - 2 || ry == bh - 2) c = scale(c, 0.85f);
      set(x, y, c);
    }
  }
}

Image Paint::toImage(int outW, int outH, int levels) const {
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Image low(w_, h_);
  const float lv = static_cast<float>(levels);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Rgb& p = px_[static_cast<std::size_t>(y * w_ + x)];
      // The half step keeps d strictly between 0 and 1, so pure black and full white come out
      // unchanged.
      float d = (static_cast<float>(Bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
      auto q = [&](float v) {
        // With 40 levels, 0.51 becomes 20.4: pixels whose d is at least 0.6 go up to level 21, the
        // others stay at 20, which is 6 of 16 raised.
        float s = std::floor(std::clamp(v, 0.0f, 1.0f) * lv + d) / lv;
        return static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
      };
      low.at(x, y) = {q(p.r), q(p.g), q(p.b), 255};
    }
  // Enlarging comes after dithering, so the dither dots grow into blocks along with the picture.
  return low.scaledNearest(outW, outH);
}

} // namespace belvane::artgen
