/*
 * Draws five arrow sheets and two effect sheets, four frames each. Each arrow function starts from
 * blank(), which supplies the shared grid and materials, then adds shaft, fletching, head and the
 * details that move with the frame number. The effects use their own 32 × 32 grids and palettes.
 * The frame number must stay within 0 to 3, as it indexes tables of four entries.
 */
#include "tools/artgen/arrow_art.hpp"

#include "tools/artgen/noise.hpp"
#include "tools/artgen/pixel_sprite.hpp"

#include <cmath>

namespace belvane::artgen {

namespace {

// An arrow frame is drawn into 36 × 20 arena units around the arrow's centre: 22 × 12 cells.
constexpr int GridW = 22;
constexpr int GridH = 12;
// Row 5 has its centre at y = 5.5, which is why the arrowheads come to a point at 5.5.
constexpr int Axis = 5; // the shaft's row
constexpr Rgba Outline = {22, 19, 28, 255};

// Light, middle and dark shade from one colour: 45% towards white, the colour itself, and 38%
// towards near-black.
Material tint(Rgba c) {
  return {mix(c, hex(0xffffff), 0.45f), c, mix(c, hex(0x101018), 0.38f)};
}
// The same colour in all three shades, so shading leaves it unchanged; used for sparks and glows.
Material flat(Rgba c, bool outlined = true) {
  return {c, c, c, false, outlined};
}

// Indices into the material list in blank(), which must keep this order. E is the unused slot 0.
enum { E, Shaft, Tip, Feather, Spark, Glow };

// `kind` colours the head and, lightened, the feathers and glow; `shaft` colours only the shaft.
PixelSprite blank(Rgba kind, Rgba shaft) {
  return PixelSprite(GridW, GridH,
                     {{},
                      tint(shaft),
                      tint(kind),
                      tint(mix(kind, hex(0xffffff), 0.35f)),
                      flat(hex(0xfffbe8), false),
                      flat(mix(kind, hex(0xffffff), 0.55f), false)},
                     Outline);
}

// Fletching at the tail; `spin` turns it so one vane shows edge-on in turn.
void fletch(PixelSprite& p, int frame, bool spin) {
  // Rows of feather above and below the shaft. With spin they alternate 2 and 1, then 1 and 2;
  // without it both stay 2.
  int up = spin ? (frame % 2 == 0 ? 2 : 1) : 2;
  int down = spin ? (frame % 2 == 0 ? 1 : 2) : 2;
  for (int i = 0; i < 3; ++i) {
    // Each row is three cells long, and the outer one starts a cell further right: columns 2 to 4
    // next to the shaft, 3 to 5 beyond it.
    for (int k = 1; k <= up; ++k) p.dot(2 + i + k - 1, Axis - k, Feather);
    for (int k = 1; k <= down; ++k) p.dot(2 + i + k - 1, Axis + k, Feather);
  }
}

Image bolt(int f) {
  PixelSprite p = blank(hex(0xd7e4ea), hex(0x9a8468));
  p.rect(2, Axis, 15, Axis, Shaft);
  fletch(p, f, false);
  p.polygon({{15, 2.5f}, {21.5f, 5.5f}, {15, 8.5f}}, Tip);
  // Over the four frames the glint visits (16, 4), (17, 4), (18, 5) and (19, 5).
  p.dot(16 + (f % 4), Axis - 1 + (f % 4 > 1 ? 1 : 0), Spark); // glint sliding along the head
  return p.render();
}

Image bomb(int f) {
  PixelSprite p = blank(hex(0xc96b56), hex(0x8a6a50));
  p.rect(2, Axis, 13, Axis, Shaft);
  fletch(p, f, false);
  p.ellipse(17.0f, 6.0f, 3.6f, 3.6f, Tip);
  p.dot(18, 2, Shaft, Shade::Dark);
  p.dot(18, 1, Shaft, Shade::Dark);
  // Fuse spark flickers between a star and a point.
  if (f % 2 == 0) {
    p.dot(19, 0, Spark);
    p.dot(18, 0, Glow);
    p.dot(20, 0, Glow);
    p.dot(19, 1, Glow);
  } else {
    p.dot(19, 0, Glow);
    p.dot(20, 1, Spark);
  }
  // A fixed highlight on the ball, the same in both flicker states.
  p.dot(16, 4, Glow);
  return p.render();
}

Image frost(int f) {
  PixelSprite p = blank(hex(0x8ecfe0), hex(0xa8c8d4));
  p.rect(2, Axis, 14, Axis, Shaft);
  fletch(p, f, false);
  p.polygon({{13.5f, 5.5f}, {17, 1.5f}, {21.8f, 5.5f}, {17, 9.5f}}, Tip);
  p.rect(16, Axis, 18, Axis, Glow);
  // Twinkles that drift backwards along the shaft.
  const int sx[4] = {12, 9, 6, 3};
  p.dot(sx[f], Axis - 2, Spark);
  // Runs half a cycle apart from the upper twinkle: in frame 0 they are at columns 12 and 6, in
  // frame 2 at 6 and 12.
  p.dot(sx[(f + 2) % 4], Axis + 2, Glow);
  return p.render();
}

Image pierce(int f) {
  PixelSprite p = blank(hex(0xe6c36a), hex(0xb08a4a));
  p.rect(2, Axis, 12, Axis, Shaft);
  fletch(p, f, true);
  p.polygon({{11.5f, 3.5f}, {21.9f, 5.5f}, {11.5f, 7.5f}}, Tip);
  // A bright band runs down the spinning head.
  int bx = 12 + (f * 2);
  // The band starts at column 12, 14, 16 or 18, and its middle cell sits one further right, making
  // a small chevron.
  p.dot(bx, Axis - 1, Spark);
  p.dot(bx + 1, Axis, Spark);
  p.dot(bx, Axis + 1, Tip, Shade::Light);
  return p.render();
}

Image seeker(int f) {
  PixelSprite p = blank(hex(0xd4789a), hex(0x8c6a80));
  p.rect(3, Axis, 15, Axis, Shaft);
  fletch(p, f, true);
  p.polygon({{14.5f, 2.5f}, {21.5f, 5.5f}, {14.5f, 8.5f}, {16, 5.5f}}, Tip);
  p.dot(17, Axis, Spark); // the homing eye
  // A spiral trail behind the tail.
  const int ty[4] = {Axis - 1, Axis, Axis + 1, Axis};
  p.dot(1, ty[f], Glow);
  // The outer dot takes the row that the inner one will have in the next frame, so the two form a
  // travelling wave.
  p.dot(0, ty[(f + 1) % 4], Glow);
  return p.render();
}

// Calls the given painter for frames 0 to 3; the size is in arena units, not cells.
SpriteArt arrowSheet(const char* name, Image (*frame)(int)) {
  SpriteArt art{name, 36, 20, {}};
  for (int i = 0; i < 4; ++i) art.frames[static_cast<std::size_t>(i)] = frame(i);
  return art;
}

// Impact: a white star that opens into a ring of sparks and fades to specks.
Image impact(int f) {
  enum { Em, Core, Hot, Ember };
  PixelSprite p(
      32, 32,
      {{}, flat(hex(0xfffbe8), false), flat(hex(0xf2e2b0), false), flat(hex(0xd7a860), false)},
      Outline);
  const float c = 16.0f;
  const float reach[4] = {5, 9, 12, 14};
  for (int i = 0; i < 8; ++i) {
    // Eight rays 45 degrees apart; odd frames turn by about half that step, so the star seems to
    // flicker.
    float a = static_cast<float>(i) * 0.785398f + (f % 2 ? 0.39f : 0.0f);
    // The first frame's rays start at the centre. Later ones are strokes of 4 cells moving
    // outwards: 5 to 9, 8 to 12, 10 to 14.
    float r0 = f == 0 ? 0.0f : reach[f] - 4.0f;
    Pt from{c + std::cos(a) * r0, c + std::sin(a) * r0};
    Pt to{c + std::cos(a) * reach[f], c + std::sin(a) * reach[f]};
    p.line(from, to, f < 2 ? 2.0f : 1.0f, f < 2 ? Hot : Ember);
  }
  if (f < 2) p.ellipse(c, c, 4.0f - static_cast<float>(f), 4.0f - static_cast<float>(f), Core);
  if (f == 3) p.dot(16, 16, Ember);
  return p.render();
}

// Explode: a white flash, an orange fireball, a red cloud going to smoke, smoke puffs.
Image explode(int f) {
  enum { Em, White, Yellow, Orange, Red, Smoke };
  PixelSprite p(32, 32,
                {{},
                 flat(hex(0xfff8e0), false),
                 flat(hex(0xffd45a), false),
                 flat(hex(0xf08a3a), false),
                 flat(hex(0xb8402e), false),
                 {hex(0x5a5060, 230), hex(0x4a4250, 230), hex(0x3a3440, 230), true, false}},
                Outline);
  const float radius[4] = {8, 12, 14, 15};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      // The seed changes with the frame, so the ragged edge is a new shape each time.
      float n = fbm(static_cast<float>(x) * 0.28f, static_cast<float>(y) * 0.28f, 3,
                    17u + static_cast<std::uint32_t>(f));
      // Distance as a share of the noisy edge, so 1 is the rim. In frame 0 a noise of 0.5 puts the
      // rim at 8 cells, a noise of 0 at 6.
      float r = d / (radius[f] * (0.75f + 0.5f * n));
      if (r > 1.0f) continue;
      int mat;
      if (f == 0) {
        mat = r < 0.6f ? White : Yellow;
      } else if (f == 1) {
        mat = r < 0.35f ? White : r < 0.65f ? Yellow : Orange;
      } else if (f == 2) {
        mat = r < 0.3f ? Yellow : r < 0.6f ? Orange : r < 0.85f ? Red : Smoke;
      } else {
        // The last frame leaves holes: r = 0.35 fits neither test and stays empty, so the cloud
        // breaks into puffs round a red core.
        mat = (r > 0.45f && n > 0.42f) ? Smoke : (r < 0.3f ? Red : 0);
      }
      if (mat != 0) p.dot(x, y, mat);
    }
  return p.render();
}

} // namespace

std::array<SpriteArt, 5> drawArrowSheets() {
  return {arrowSheet("arrow-bolt", bolt), arrowSheet("arrow-bomb", bomb),
          arrowSheet("arrow-frost", frost), arrowSheet("arrow-pierce", pierce),
          arrowSheet("arrow-seeker", seeker)};
}

// Both grids have 32 cells a side, so a cell covers 1.25 units in the impact and 2 in the
// explosion.
std::array<SpriteArt, 2> drawEffectSheets() {
  SpriteArt hit{"impact", 40, 40, {}};
  SpriteArt boom{"explode", 64, 64, {}};
  for (int i = 0; i < 4; ++i) {
    hit.frames[static_cast<std::size_t>(i)] = impact(i);
    boom.frames[static_cast<std::size_t>(i)] = explode(i);
  }
  return {hit, boom};
}

} // namespace belvane::artgen
