/*
 * Rasterises simple shapes into a grid of cells, each holding a material id and a shade, and turns
 * the finished grid into an image. The shape methods write through put, which drops cells outside
 * the grid, so a shape may hang over the edge. A later shape replaces what lies under it, so
 * callers draw from back to front. Colours are chosen in render, which reads the grid without
 * changing it.
 */
#include "tools/artgen/pixel_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace belvane::artgen {

PixelSprite::PixelSprite(int w, int h, std::vector<Material> mats, Rgba outline)
    : w_(w), h_(h), mats_(std::move(mats)), outline_(outline),
      cells_(static_cast<std::size_t>(w * h)) {}

PixelSprite::Cell* PixelSprite::cell(int x, int y) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return nullptr;
  return &cells_[static_cast<std::size_t>(y * w_ + x)];
}

const PixelSprite::Cell* PixelSprite::cell(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return nullptr;
  return &cells_[static_cast<std::size_t>(y * w_ + x)];
}

int PixelSprite::materialAt(int x, int y) const {
  const Cell* c = cell(x, y);
  // Outside counts as empty, so a figure touching the border still gets its rims there in render.
  return c ? c->mat : 0;
}

void PixelSprite::put(int x, int y, int mat, Shade s) {
  // The id is kept in 8 bits and is not checked here, though render uses it to index mats_; id 0
  // erases the cell.
  if (Cell* c = cell(x, y)) *c = {static_cast<std::uint8_t>(mat), s};
}

void PixelSprite::dot(int x, int y, int mat, Shade s) {
  put(x, y, mat, s);
}

void PixelSprite::rect(int x0, int y0, int x1, int y1, int mat, Shade s) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) put(x, y, mat, s);
}

void PixelSprite::ellipse(float cx, float cy, float rx, float ry, int mat, Shade s) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      // Cells are tested at their centres: with cx 4 and rx 2, a row where dy is 0 covers x 2 to
      // 5, whose centres lie at most 1.5 away.
      float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
      float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) put(x, y, mat, s);
    }
}

void PixelSprite::shadeEllipse(float cx, float cy, float rx, float ry, int mat, Shade s) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
      float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      Cell* c = cell(x, y);
      if (dx * dx + dy * dy <= 1.0f && c->mat == mat) c->shade = s;
    }
}

void PixelSprite::line(Pt a, Pt b, float width, int mat, Shade s) {
  if (width <= 1.0f) {
    int x0 = static_cast<int>(std::floor(a.first)), y0 = static_cast<int>(std::floor(a.second));
    int x1 = static_cast<int>(std::floor(b.first)), y1 = static_cast<int>(std::floor(b.second));
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    while (true) {
      put(x0, y0, mat, s);
      if (x0 == x1 && y0 == y1) break;
      // Bresenham's step: both tests use the error from before either change, so one pass can move
      // diagonally. From (0, 0) to (4, 2) the cells are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
    return;
  }
  float r = width * 0.5f;
  float vx = b.first - a.first, vy = b.second - a.second;
  // The lower limit keeps the division below defined when both ends coincide; the stroke is then a
  // disc around a.
  float len2 = std::max(1e-6f, vx * vx + vy * vy);
  int xMin = static_cast<int>(std::floor(std::min(a.first, b.first) - r)) - 1;
  int xMax = static_cast<int>(std::ceil(std::max(a.first, b.first) + r)) + 1;
  int yMin = static_cast<int>(std::floor(std::min(a.second, b.second) - r)) - 1;
  int yMax = static_cast<int>(std::ceil(std::max(a.second, b.second) + r)) + 1;
  for (int y = yMin; y <= yMax; ++y)
    for (int x = xMin; x <= xMax; ++x) {
      float px = static_cast<float>(x) + 0.5f - a.first,
            py = static_cast<float>(y) + 0.5f - a.second;
      // Clamping to the segment measures cells beyond an end from that end, which rounds the caps.
      float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
      float ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= r * r) put(x, y, mat, s);
    }
}

void PixelSprite::polyline(std::initializer_list<Pt> pts, float width, int mat, Shade s) {
  const Pt* prev = nullptr;
  for (const Pt& p : pts) {
    if (prev) line(*prev, p, width, mat, s);
    prev = &p;
  }
}

void PixelSprite::polygon(std::initializer_list<Pt> pts, int mat, Shade s) {
  polygon(std::vector<Pt>(pts), mat, s);
}

void PixelSprite::polygon(const std::vector<Pt>& pts, int mat, Shade s) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      bool in = false;
      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Pt& p = pts[i];
        const Pt& q = pts[j];
        // An edge counts only when its ends fall on different sides of py, so level edges are
        // skipped and the divisor is never zero.
        if ((p.second > py) != (q.second > py) &&
            px < (q.first - p.first) * (py - p.second) / (q.second - p.second) + p.first)
          in = !in;
      }
      if (in) put(x, y, mat, s);
    }
}

Image PixelSprite::render() const {
  Image out(w_, h_);
  auto same = [this](int x, int y, int m) { return materialAt(x, y) == m; };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Cell& c = *cell(x, y);
      if (c.mat == 0) continue;
      const Material& m = mats_[c.mat];
      Shade s = c.shade;
      if (s == Shade::Auto) {
        // Dark is tested before light, so a stroke one cell wide comes out dark. A neighbour of
        // another material makes an edge too.
        if (!m.shaded) {
          s = Shade::Mid;
        } else if (!same(x + 1, y, c.mat) || !same(x, y + 1, c.mat)) {
          s = Shade::Dark;
        } else if (!same(x - 1, y, c.mat) || !same(x, y - 1, c.mat)) {
          s = Shade::Light;
        } else {
          s = Shade::Mid;
        }
      }
      out.at(x, y) = s == Shade::Light ? m.light : s == Shade::Dark ? m.dark : m.mid;
    }
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (materialAt(x, y) != 0) continue;
      // Side neighbours count, diagonal ones do not. The outline takes empty cells inside the
      // grid, so a figure needs a free cell around it to be ringed whole.
      const std::array<std::pair<int, int>, 4> nb{{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
      for (auto [nx, ny] : nb) {
        int m = materialAt(nx, ny);
        if (m != 0 && mats_[static_cast<std::size_t>(m)].outlined) {
          out.at(x, y) = outline_;
          break;
        }
      }
    }
  return out;
}

} // namespace belvane::artgen
