/*
 * Paints six arena backdrops and the title scene entirely from shapes, gradients and seeded noise.
 * Each scene function fills a Paint from the farthest layer to the nearest and ends with a
 * vignette that darkens all that came before, so the order of the calls is the depth of the
 * picture. Fixed seeds and the loop index are the only source of variation, which keeps the
 * pictures repeatable. drawBackgrounds paints the scenes at scene size and converts each to the
 * background size. Many details are kept out of the middle of the arenas.
 */
#include "tools/artgen/backgrounds.hpp"

#include "tools/artgen/noise.hpp"

#include <algorithm>
#include <cmath>

namespace belvane::artgen {

namespace {

constexpr float W = SceneW;
constexpr float H = SceneH;

float fx(int x) {
  return static_cast<float>(x);
}

// Round-topped arch opening: dark recess inside a lighter stone rim.
void arch(Paint& p, float cx, float top, float halfW, float bottom, Rgb rim, Rgb inside) {
  // Both outlines run from left to right over the top and then down round the bottom. They share
  // one centre, and the outer radius is 6 larger, so the rim is 6 wide and its highest point lies
  // exactly at `top`.
  std::vector<Pt> outer, inner;
  for (int i = 0; i <= 16; ++i) {
    float a = 3.14159265f * static_cast<float>(i) / 16.0f;
    outer.push_back({cx - std::cos(a) * (halfW + 6), top + halfW + 6 - std::sin(a) * (halfW + 6)});
    inner.push_back({cx - std::cos(a) * halfW, top + halfW + 6 - std::sin(a) * halfW});
  }
  outer.push_back({cx + halfW + 6, bottom});
  outer.push_back({cx - halfW - 6, bottom});
  inner.push_back({cx + halfW, bottom});
  inner.push_back({cx - halfW, bottom});
  p.polygon(outer, rim);
  p.polygon(inner, inside);
}

// A shaded stone column from `top` to the bottom edge, finished with a wider cap.
void pillar(Paint& p, int x0, int x1, int top, Rgb stone, std::uint32_t seed) {
  for (int y = top; y < SceneH; ++y)
    for (int x = x0; x <= x1; ++x) {
      // 0 at the left edge, 1 at the right; the max avoids a division by zero for a pillar one
      // column wide.
      float t = (fx(x) - fx(x0)) / std::max(1.0f, fx(x1 - x0));
      // A rounded look lit from the left: before noise the shade is 0.75 at the left edge, 1.2 in
      // the middle and 0.55 at the right edge.
      float shade = 0.75f + 0.45f * std::sin(t * 3.14159f) - (t > 0.7f ? 0.2f : 0.0f);
      float n = fbm(fx(x) * 0.2f, fx(y) * 0.05f, 2, seed) * 0.25f;
      Rgb c = scale(stone, shade + n);
      // A dark joint every 34 rows. The first falls on the top row, where the cap covers it.
      if ((y - top) % 34 == 0) c = scale(c, 0.6f);
      p.set(x, y, c);
    }
  p.rect(x0 - 4, top, x1 + 4, top + 6, scale(stone, 1.1f));
  p.rect(x0 - 4, top + 6, x1 + 4, top + 7, scale(stone, 0.5f));
}

// The second argument of hash2 picks a separate value for position, thinning and length, so
// changing one leaves the others as they are.
void icicles(Paint& p, Rgb ice, std::uint32_t seed) {
  for (int i = 0; i < 60; ++i) {
    float x = hash2(i, 1, seed) * W;
    // Thins out the middle 40% of the width: an icicle there survives only if its own hash reaches
    // 0.7.
    if (x > W * 0.3f && x < W * 0.7f && hash2(i, 2, seed) < 0.7f) continue;
    float len = 6 + hash2(i, 3, seed) * 22;
    p.polygon({{x - 2, 0}, {x + 2, 0}, {x, len}}, ice, 0.85f);
    p.line({x - 1, 0}, {x - 0.5f, len * 0.6f}, 1, rgb(0xe8fbff), 0.6f);
  }
}

// Scatters up to `count` sparks; those falling in the middle 40% of the width and above three
// quarters of the height are dropped, not moved.
void embers(Paint& p, Rgb c, int count, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    float x = hash2(i, 11, seed) * W, y = hash2(i, 12, seed) * H;
    float cxd = std::fabs(x / W - 0.5f);
    if (cxd < 0.2f && y < H * 0.75f) continue;
    p.set(static_cast<int>(x), static_cast<int>(y), c);
    p.glow(x, y, 4, c, 0.3f);
  }
}

void stars(Paint& p, int count, float maxY, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    float x = hash2(i, 21, seed) * W, y = hash2(i, 22, seed) * maxY;
    float b = 0.4f + 0.6f * hash2(i, 23, seed);
    p.over(static_cast<int>(x), static_cast<int>(y), rgb(0xf2f0ff), b);
    // Only the brightest stars get a four-armed twinkle: b passes 0.93 when the hash is above
    // about 0.88.
    if (b > 0.93f) {
      p.over(static_cast<int>(x) + 1, static_cast<int>(y), rgb(0xc8d0ff), 0.5f);
      p.over(static_cast<int>(x) - 1, static_cast<int>(y), rgb(0xc8d0ff), 0.5f);
      p.over(static_cast<int>(x), static_cast<int>(y) + 1, rgb(0xc8d0ff), 0.5f);
      p.over(static_cast<int>(x), static_cast<int>(y) - 1, rgb(0xc8d0ff), 0.5f);
    }
  }
}

void clouds(Paint& p, Rgb c, float top, float bottom, float density, std::uint32_t seed) {
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    for (int x = 0; x < SceneW; ++x) {
      // The smaller step along x stretches the noise sideways into long banks.
      float n = fbm(fx(x) * 0.012f, fx(y) * 0.03f, 4, seed);
      // Density sets the noise level where cloud begins. At 0.55 it starts at n = 0.45 and reaches
      // the 0.9 limit at n = 0.75.
      float a = std::clamp((n - (1.0f - density)) * 3.0f, 0.0f, 0.9f);
      if (a > 0) {
        // Compares the noise three rows higher with the noise here to shade the cloud as if it had
        // relief; a difference of 0.05 brightens the colour by 30%.
        float lit = fbm(fx(x) * 0.012f, (fx(y) - 3.0f) * 0.03f, 4, seed) - n;
        p.over(x, y, scale(c, 1.0f + lit * 6.0f), a);
      }
    }
}

// A crenellated tower silhouette from x0 to x1 standing on the bottom edge.
void tower(Paint& p, float x0, float x1, float top, Rgb c, bool crown) {
  p.rect(static_cast<int>(x0), static_cast<int>(top), static_cast<int>(x1), SceneH, c);
  float w = x1 - x0;
  int teeth = crown ? 5 : 4;
  for (int i = 0; i < teeth; ++i) {
    // Dividing by teeth - 1 puts the first tooth 3 left of the wall and the last 3 right of it,
    // with the rest evenly between.
    float tx = x0 - 3 + (w + 6) * static_cast<float>(i) / static_cast<float>(teeth - 1);
    // A crown alternates tall and short spikes, 14 and 8; a plain tower has square teeth 6 high.
    float th = crown ? (i % 2 == 0 ? 14.0f : 8.0f) : 6.0f;
    if (crown)
      p.polygon({{tx - 4, top}, {tx, top - th}, {tx + 4, top}}, c);
    else
      p.rect(static_cast<int>(tx - 3), static_cast<int>(top - th), static_cast<int>(tx + 3),
             static_cast<int>(top), c);
  }
  // A ledge reaching 4 past each wall, which joins the feet of the teeth into one silhouette.
  p.rect(static_cast<int>(x0 - 4), static_cast<int>(top), static_cast<int>(x1 + 4),
         static_cast<int>(top + 4), c);
}

// A lit slit with its glow centred on it.
void window(Paint& p, float x, float y, Rgb light) {
  p.rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + 2), static_cast<int>(y + 5),
         light);
  p.glow(x + 1.5f, y + 3, 9, light, 0.35f);
}

// A cold brick vault with three arches, the larger one in the middle, and ice crystals in the side
// ones.
Paint crypt() {
  Paint p(SceneW, SceneH);
  p.bricks(0, 0, SceneW, SceneH, 28, 12, rgb(0x2a3a52), rgb(0x131b28), 0.35f, 3u);
  arch(p, W * 0.2f, 60, 42, H, rgb(0x34486a), rgb(0x0b121e));
  arch(p, W * 0.8f, 60, 42, H, rgb(0x34486a), rgb(0x0b121e));
  arch(p, W * 0.5f, 40, 70, H, rgb(0x2e405e), rgb(0x101a2a));
  pillar(p, 0, 34, 0, rgb(0x3a4e6e), 5u);
  pillar(p, SceneW - 35, SceneW - 1, 0, rgb(0x3a4e6e), 6u);
  p.glow(W * 0.2f, 150, 60, rgb(0x6ab8e8), 0.45f);
  p.glow(W * 0.8f, 150, 60, rgb(0x6ab8e8), 0.45f);
  for (float x : {W * 0.2f, W * 0.8f}) {
    p.polygon({{x - 8, 140}, {x, 118}, {x + 8, 140}, {x, 162}}, rgb(0x8ecfe0));
    // Repaints the right half of the diamond darker, which gives it two facets.
    p.polygon({{x, 118}, {x + 8, 140}, {x, 162}}, rgb(0x5a9ab8));
  }
  // The floor comes after the arches and pillars because they run down to the bottom edge and need
  // covering.
  p.rect(0, SceneH - 20, SceneW, SceneH, rgb(0x1a2436));
  p.rect(0, SceneH - 21, SceneW, SceneH - 21, rgb(0x6a8ab0));
  icicles(p, rgb(0x9ed7e4), 8u);
  p.vignette(0.55f, 0.35f);
  return p;
}

Paint ember() {
  Paint p(SceneW, SceneH);
  p.bricks(0, 0, SceneW, SceneH, 24, 11, rgb(0x3a2420), rgb(0x160c0a), 0.4f, 13u);
  // Furnace mouths at the sides.
  for (float x : {W * 0.12f, W * 0.88f}) {
    arch(p, x, 170, 30, 262, rgb(0x4a2e26), rgb(0x2a0c06));
    // Fire fills the lower part of the opening at its full width; the two glows, wide orange and
    // small yellow, then spill over the rim.
    p.rect(static_cast<int>(x - 30), 220, static_cast<int>(x + 30), 262, rgb(0xe0602a));
    p.glow(x, 235, 90, rgb(0xff7a30), 0.8f);
    p.glow(x, 240, 30, rgb(0xffd070), 0.8f);
  }
  // Chains from the ceiling.
  for (float x : {W * 0.3f, W * 0.7f}) {
    for (int y = 0; y < 80; y += 5)
      p.rect(static_cast<int>(x) - 1, y, static_cast<int>(x) + 1, y + 3, rgb(0x1a1414));
  }
  // Lava channel along the bottom.
  for (int y = SceneH - 24; y < SceneH; ++y)
    for (int x = 0; x < SceneW; ++x) {
      float n = fbm(fx(x) * 0.05f, fx(y) * 0.15f, 3, 19u);
      // Stretches the contrast of the noise: up to about 0.19 it is pure red, from about 0.81 pure
      // yellow, and 0.5 lands halfway.
      Rgb c = lerp(rgb(0xb8301a), rgb(0xffc050), std::clamp(n * 1.6f - 0.3f, 0.0f, 1.0f));
      p.set(x, y, c);
    }
  p.rect(0, SceneH - 26, SceneW, SceneH - 25, rgb(0x200a06));
  for (int x = 0; x < SceneW; x += 40) p.glow(fx(x) + 20, H - 10, 70, rgb(0xff6a20), 0.35f);
  embers(p, rgb(0xffb050), 90, 23u);
  p.vignette(0.5f, 0.4f);
  return p;
}

Paint moss() {
  Paint p(SceneW, SceneH);
  p.bricks(0, 0, SceneW, SceneH, 30, 14, rgb(0x2e3a30), rgb(0x121a14), 0.35f, 31u);
  // Moss creeping over the stones, thickest at the edges and bottom.
  for (int y = 0; y < SceneH; ++y)
    for (int x = 0; x < SceneW; ++x) {
      // 0 at the top centre, 1 at the top corners and 1.6 at the bottom corners. With the test
      // below, moss needs noise above 0.8 at the top centre but only 0.32 in a bottom corner.
      float edge = std::fabs(fx(x) / W - 0.5f) * 2.0f + (fx(y) / H) * 0.6f;
      float n = fbm(fx(x) * 0.04f, fx(y) * 0.04f, 4, 37u);
      if (n + edge * 0.3f > 0.8f) p.over(x, y, lerp(rgb(0x24421e), rgb(0x3a6a2e), n), 0.75f);
    }
  arch(p, W * 0.5f, 50, 90, H, rgb(0x34423a), rgb(0x0e1610));
  // Broken columns.
  pillar(p, 40, 70, 90, rgb(0x4a5a4c), 41u);
  pillar(p, SceneW - 71, SceneW - 41, 130, rgb(0x4a5a4c), 43u);
  // Vines hanging from the top.
  for (int i = 0; i < 26; ++i) {
    float x = hash2(i, 5, 47u) * W;
    // Keeps the vines out of the middle 36% of the width.
    if (x > W * 0.32f && x < W * 0.68f) continue;
    float len = 30 + hash2(i, 6, 47u) * 120;
    for (int y = 0; y < static_cast<int>(len); ++y) {
      // Each vine sways 3 pixels to either side, and the index shifts the wave so that neighbours
      // do not move in step.
      float sx = x + std::sin(fx(y) * 0.08f + fx(i)) * 3.0f;
      p.set(static_cast<int>(sx), y, rgb(0x2a5a26));
      if (y % 7 == 0)
        p.rect(static_cast<int>(sx) - 2, y, static_cast<int>(sx) + 1, y + 1, rgb(0x6aa84a));
    }
  }
  // Shafts of light from above.
  for (float x0 : {W * 0.18f, W * 0.78f})
    p.polygon({{x0, 0}, {x0 + 30, 0}, {x0 + 90, H}, {x0 + 40, H}}, rgb(0xd8f0a0), 0.06f);
  // Foliage along the floor.
  for (int x = 0; x < SceneW; ++x) {
    // The fixed second coordinate makes this a one-dimensional noise, a smooth outline of leaf
    // tops above a minimum height of 10.
    float h = 10 + fbm(fx(x) * 0.05f, 3.0f, 3, 53u) * 24;
    p.rect(x, SceneH - static_cast<int>(h), x, SceneH,
           lerp(rgb(0x1a3a1a), rgb(0x2e5e2a), fbm(fx(x) * 0.2f, 1.0f, 2, 59u)));
  }
  p.vignette(0.5f, 0.38f);
  return p;
}

// Five spikes from one base line, growing down from a ceiling or up from a floor. All measures
// scale with `size`: at 60 a spike is 36 to 84 long and 9.6 wide to each side of its centre.
void crystalCluster(Paint& p, float x, float base, float size, bool down, std::uint32_t seed) {
  float dir = down ? 1.0f : -1.0f;
  for (int i = 0; i < 5; ++i) {
    float ox = (hash2(i, 1, seed) - 0.5f) * size * 1.2f;
    float len = size * (0.6f + hash2(i, 2, seed) * 0.8f);
    float lean = (hash2(i, 3, seed) - 0.5f) * 0.8f;
    float w = size * 0.16f;
    Pt a{x + ox - w, base}, b{x + ox + w, base}, tip{x + ox + lean * len, base + dir * len};
    p.polygon({a, b, tip}, rgb(0x8a6ad8));
    // The right half is painted again in a darker shade, and the pale line to its left serves as
    // the lit edge.
    p.polygon({{x + ox, base}, b, tip}, rgb(0x5a3aa8));
    p.line({x + ox - w * 0.4f, base}, {tip.first - 0.5f, tip.second - dir * 2}, 1, rgb(0xd8c8ff),
           0.7f);
  }
  p.glow(x, base + dir * size * 0.5f, size * 2.2f, rgb(0xa070ff), 0.35f);
}

Paint crystal() {
  Paint p(SceneW, SceneH);
  for (int y = 0; y < SceneH; ++y)
    for (int x = 0; x < SceneW; ++x) {
      float n = fbm(fx(x) * 0.02f, fx(y) * 0.025f, 5, 61u);
      // Folds the noise about 0.5, so 0.2 and 0.8 both give 0.6 and 0.5 itself gives 0. The dark
      // colour thus gathers in thin veins in the rock.
      float ridge = std::fabs(n - 0.5f) * 2.0f;
      Rgb c = lerp(rgb(0x1a1230), rgb(0x3a2a5e), ridge * 0.8f + fx(y) / H * 0.2f);
      p.set(x, y, c);
    }
  // Stalactites.
  for (int i = 0; i < 30; ++i) {
    float x = hash2(i, 7, 67u) * W;
    float len = 10 + hash2(i, 8, 67u) * 40;
    p.polygon({{x - 6, 0}, {x + 6, 0}, {x, len}}, rgb(0x241a3e));
  }
  // Floor clusters start at H and hanging ones at 0; big and small ones stand near both sides,
  // leaving the middle open.
  crystalCluster(p, 60, H, 60, false, 71u);
  crystalCluster(p, W - 70, H, 70, false, 73u);
  crystalCluster(p, 150, H, 30, false, 79u);
  crystalCluster(p, W - 170, H, 34, false, 83u);
  crystalCluster(p, 90, 0, 34, true, 89u);
  crystalCluster(p, W - 110, 0, 40, true, 97u);
  for (int i = 0; i < 40; ++i) {
    float x = hash2(i, 9, 101u) * W, y = hash2(i, 10, 101u) * H;
    if (std::fabs(x / W - 0.5f) < 0.22f) continue;
    p.glow(x, y, 5, rgb(0xd0b0ff), 0.5f);
  }
  p.vignette(0.5f, 0.35f);
  return p;
}

// A jagged bolt from y0 down past y1, built segment by segment, each starting where the last one
// ended.
void lightning(Paint& p, float x, float y0, float y1, std::uint32_t seed) {
  float cx = x;
  float y = y0;
  int i = 0;
  while (y < y1) {
    // Every step goes down by at least 8, so the loop ends; the last segment may overshoot y1 by
    // up to 22.
    float ny = y + 8 + hash2(i, 1, seed) * 14;
    float nx = cx + (hash2(i, 2, seed) - 0.5f) * 22;
    p.glow(nx, ny, 30, rgb(0x9ab8ff), 0.12f);
    p.line({cx, y}, {nx, ny}, 2.2f, rgb(0xf0f4ff));
    if (hash2(i, 3, seed) < 0.3f) {
      // The offset runs from -12 to 28, so the side branches lean mostly to the right.
      float bx = nx + (hash2(i, 4, seed) - 0.3f) * 40;
      p.line({nx, ny}, {bx, ny + 18}, 1.0f, rgb(0xc8d8ff));
    }
    cx = nx;
    y = ny;
    ++i;
  }
}

Paint storm() {
  Paint p(SceneW, SceneH);
  p.verticalGradient(rgb(0x141a2a), rgb(0x2a3348));
  clouds(p, rgb(0x3a4460), 0, H * 0.7f, 0.55f, 107u);
  p.glow(W * 0.14f, 40, 140, rgb(0x6a80c0), 0.35f);
  // Both bolts come before the keep, so its walls stand dark in front of them.
  lightning(p, W * 0.12f, 20, H * 0.72f, 109u);
  lightning(p, W * 0.86f, 10, H * 0.45f, 113u);
  // The keep's silhouette along the bottom.
  Rgb wall = rgb(0x0e1220);
  p.rect(0, SceneH - 50, SceneW, SceneH, wall);
  // Battlements repeat every 16 columns along the top of the wall.
  for (int x = 0; x < SceneW; x += 16) p.rect(x, SceneH - 56, x + 8, SceneH - 50, wall);
  tower(p, 20, 80, 150, wall, false);
  tower(p, W - 90, W - 30, 120, wall, false);
  tower(p, 140, 170, 230, wall, false);
  window(p, 45, 190, rgb(0xe8b060));
  window(p, W - 62, 170, rgb(0xe8b060));
  window(p, W - 62, 210, rgb(0xe8b060));
  // Rain.
  for (int i = 0; i < 500; ++i) {
    float x = hash2(i, 31, 127u) * W, y = hash2(i, 32, 127u) * H;
    // Rain is drawn after the towers, so it falls in front of them, each drop slanting 3 to the
    // left over 8 rows.
    p.line({x, y}, {x - 3, y + 8}, 1, rgb(0x8a9ac8), 0.22f);
  }
  p.vignette(0.45f, 0.3f);
  return p;
}

// The halo goes under the disc, and the craters are placed in fractions of r, so the moon keeps
// its look at any size.
void moon(Paint& p, float x, float y, float r) {
  p.glow(x, y, r * 5, rgb(0x8090c8), 0.35f);
  p.ellipse(x, y, r, r, rgb(0xf0ecd8));
  p.ellipse(x + r * 0.35f, y - r * 0.2f, r * 0.25f, r * 0.22f, rgb(0xd0ccb8));
  p.ellipse(x - r * 0.3f, y + r * 0.35f, r * 0.18f, r * 0.16f, rgb(0xd0ccb8));
  p.ellipse(x - r * 0.1f, y - r * 0.45f, r * 0.12f, r * 0.1f, rgb(0xd8d4c0));
}

// Fills every column from a noisy crest to the bottom. The crest lies above `base` by up to about
// `amp`, so a later call with a lower base reads as a nearer ridge.
void hills(Paint& p, float base, float amp, Rgb c, std::uint32_t seed) {
  for (int x = 0; x < SceneW; ++x) {
    float h = base - fbm(fx(x) * 0.01f, 0.5f, 3, seed) * amp;
    p.rect(x, static_cast<int>(h), x, SceneH, c);
  }
}

Paint night() {
  Paint p(SceneW, SceneH);
  p.verticalGradient(rgb(0x0a0e24), rgb(0x2a2244));
  // The stars come first, so the moon, hills and tower hide those behind them.
  stars(p, 420, H * 0.8f, 131u);
  moon(p, W * 0.82f, 58, 22);
  hills(p, H - 40, 60, rgb(0x141430), 137u);
  hills(p, H - 10, 40, rgb(0x0c0c1e), 139u);
  // The crowned tower on the left.
  Rgb stone = rgb(0x0a0a18);
  tower(p, 50, 110, 70, stone, true);
  p.rect(40, 120, 120, 128, stone);
  p.rect(60, 128, 100, SceneH, stone);
  p.polygon({{57, 70}, {80, 40}, {103, 70}}, stone);
  // Three lights at columns 63, 80 and 97 make the crown glow over the roof.
  for (float x : {80.0f - 17, 80.0f, 80.0f + 17}) p.glow(x, 56, 6, rgb(0xe8c44a), 0.6f);
  p.set(80, 38, rgb(0xe8c44a));
  window(p, 76, 150, rgb(0xe8c070));
  window(p, 76, 200, rgb(0xe8c070));
  window(p, 70, 95, rgb(0xe8c070));
  p.vignette(0.4f, 0.3f);
  return p;
}

} // namespace

// Unlike the arena scenes, this takes its own size and places its main features by fractions of
// it.
Paint paintTitleScene(int w, int h) {
  Paint p(w, h);
  float sw = static_cast<float>(w), sh = static_cast<float>(h);
  p.verticalGradient(rgb(0x0c1020), rgb(0x3a2a3c));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float t = static_cast<float>(y) / sh;
      // A warm band at the horizon: it starts at 55% of the height and reaches its full strength
      // of 0.35 at about 94%.
      p.over(x, y, rgb(0xc96b56), std::clamp((t - 0.55f) * 0.9f, 0.0f, 0.35f));
    }
  for (int i = 0; i < 300; ++i) {
    // Spread by sw and sh, where stars() would use the fixed scene width.
    float x = hash2(i, 41, 151u) * sw, y = hash2(i, 42, 151u) * sh * 0.6f;
    p.over(static_cast<int>(x), static_cast<int>(y), rgb(0xf2f0eb),
           0.3f + 0.6f * hash2(i, 43, 151u));
  }
  p.glow(sw * 0.3f, sh * 0.22f, sh * 0.5f, rgb(0x7ec8c4), 0.12f);
  for (int x = 0; x < w; ++x) {
    // The far ridge, with its crest at most about 0.78 of the height down; the next loop draws a
    // darker, lower one over it.
    float hh = sh * 0.78f - fbm(static_cast<float>(x) * 0.008f, 0.3f, 4, 157u) * sh * 0.3f;
    p.rect(x, static_cast<int>(hh), x, h, rgb(0x1c1830));
  }
  for (int x = 0; x < w; ++x) {
    float hh = sh * 0.9f - fbm(static_cast<float>(x) * 0.012f, 0.7f, 3, 163u) * sh * 0.2f;
    p.rect(x, static_cast<int>(hh), x, h, rgb(0x100e1c));
  }
  // The tower of Belvane, right of centre, with its teal-lit door and crown of light.
  Rgb stone = rgb(0x0c0b16);
  // tw is half the tower's width and comes from the height, so a wider picture does not fatten the
  // tower.
  float tx = sw * 0.72f, tw = sh * 0.13f;
  tower(p, tx - tw, tx + tw, sh * 0.28f, stone, true);
  p.polygon({{tx - tw - 4, sh * 0.28f}, {tx, sh * 0.12f}, {tx + tw + 4, sh * 0.28f}}, stone);
  p.glow(tx, sh * 0.11f, sh * 0.08f, rgb(0x7ec8c4), 0.9f);
  p.ellipse(tx, sh * 0.11f, 2.5f, 2.5f, rgb(0xd8fffb));
  for (int i = 0; i < 5; ++i)
    window(p, tx - 2, sh * (0.36f + 0.1f * static_cast<float>(i)), rgb(0xc96b56));
  p.rect(static_cast<int>(tx - 5), static_cast<int>(sh * 0.88f), static_cast<int>(tx + 5), h,
         rgb(0x7ec8c4));
  p.glow(tx, sh * 0.92f, sh * 0.1f, rgb(0x7ec8c4), 0.5f);
  p.vignette(0.45f, 0.2f);
  return p;
}

// Returns the six arenas in a fixed order with the title last; each name labels its picture.
std::vector<Background> drawBackgrounds() {
  std::vector<Background> out;
  auto add = [&out](const char* name, const Paint& p) {
    out.push_back({name, p.toImage(BackgroundW, BackgroundH)});
  };
  add("crypt", crypt());
  add("ember", ember());
  add("moss", moss());
  add("crystal", crystal());
  add("storm", storm());
  add("night", night());
  add("title", paintTitleScene(SceneW, SceneH));
  return out;
}

} // namespace belvane::artgen
