/*
 * Builds four-frame animations out of ellipses, polygons, lines and single cells on small grids.
 * Each frame function takes a frame number from 0 to 3, reads that pose's offsets from its tables,
 * lays shapes down roughly from back to front and returns the rendered picture, so frames share no
 * state. The enum in each function follows the order of its material list, with E on the empty
 * first entry, and the two must be changed together. At the end, sheet() runs one frame function
 * four times and attaches the display size, and drawEnemySheets() gathers the five results.
 */
#include "tools/artgen/enemy_art.hpp"

#include "tools/artgen/pixel_sprite.hpp"

#include <cmath>

namespace belvane::artgen {

namespace {

constexpr Rgba Outline = {22, 19, 28, 255};

// Three steps of one hue around l, the upper step slightly larger than the lower: l = 0.5 gives
// lightness 0.62, 0.5 and 0.39.
Material tone(float h, float s, float l) {
  return {hsl(h, s, l + 0.12f), hsl(h, s, l), hsl(h, s, l - 0.11f)};
}
// All three steps are the same colour, so shading can't change it; used for eyes, teeth and other
// details a cell or two wide.
Material flat(Rgba c, bool outlined = true) {
  return {c, c, c, false, outlined};
}

// Floors instead of casting, because a cast rounds towards zero: -0.5 must land in cell -1, not 0.
int fl(float v) {
  return static_cast<int>(std::floor(v));
}

// Slime: a jelly dome with a darker core that squashes and stretches as it hops.
Image slimeFrame(int f) {
  enum { E, Jelly, Core, Eye, Glint };
  PixelSprite p(32, 25,
                {{},
                 tone(105, 0.55f, 0.5f),
                 tone(115, 0.5f, 0.34f),
                 flat(hex(0x141a12)),
                 flat(hex(0xf4fff0))},
                Outline);
  // Width and height move against each other, which reads as constant volume: 24 × 11 when
  // squashed, 16 × 17 when stretched. Only the stretched frame leaves the ground, by one cell.
  const float w[4] = {20, 24, 16, 21};
  const float h[4] = {14, 11, 17, 13};
  const float lift[4] = {0, 0, 1, 0};
  float bottom = 24.0f - lift[f];
  float cx = 16.0f;
  // The centre sits exactly one vertical radius above bottom, so the dome touches the ground at
  // any height. In frame 0 the radius is 7.7 and the centre 16.3, which spans 8.6 to 24.
  p.ellipse(cx, bottom - h[f] * 0.55f, w[f] / 2, h[f] * 0.55f, Jelly);
  // Fills out the curved underside into a flat base; without it the slime would balance on the tip
  // of an ellipse.
  p.rect(fl(cx - w[f] / 2 + 1.5f), fl(bottom - 3), fl(cx + w[f] / 2 - 1.5f), fl(bottom - 1), Jelly);
  p.ellipse(cx - 1.5f, bottom - h[f] * 0.35f, w[f] * 0.22f, h[f] * 0.2f, Core);
  p.shadeEllipse(cx - w[f] * 0.22f, bottom - h[f] * 0.8f, 2.2f, 1.4f, Jelly, Shade::Light);
  float ey = bottom - h[f] * 0.62f;
  // Both eyes sit right of centre, so the slime faces right. Their offsets scale with the width
  // and spread as it squashes: 18.4 and 22.4 in frame 0. The glint goes on after the eye, over its
  // top-left cell.
  for (float ex : {cx + w[f] * 0.12f, cx + w[f] * 0.32f}) {
    p.rect(fl(ex), fl(ey), fl(ex) + 1, fl(ey) + 1, Eye);
    p.dot(fl(ex), fl(ey), Glint);
  }
  p.dot(fl(cx + w[f] * 0.2f), fl(ey + 3), Eye);
  p.dot(fl(cx + w[f] * 0.2f) + 1, fl(ey + 3), Eye);
  return p.render();
}

// Bat: small furry body, big scalloped wings beating up, level, down, level.
Image batFrame(int f) {
  enum { E, Fur, Wing, Bone, Eye, Fang };
  PixelSprite p(34, 23,
                {{},
                 tone(272, 0.22f, 0.36f),
                 tone(285, 0.3f, 0.27f),
                 tone(280, 0.18f, 0.5f),
                 flat(hex(0xffd24a)),
                 flat(hex(0xf2eee6))},
                Outline);
  // The elbow travels less than the tip, rows 5 to 15 against 2 to 18, so the wing bends as it
  // beats. The body moves the other way, highest at 11 when the wings are fully down.
  const float tipY[4] = {2, 9, 18, 9};
  const float elbowY[4] = {5, 10, 15, 9.5f};
  const float bodyY[4] = {13, 12, 11, 12};
  float by = bodyY[f];
  // Mirrors one wing about x = 17; s flips the sign of each horizontal offset, putting the tips at
  // 1 and 33.
  for (int side : {-1, 1}) {
    float s = static_cast<float>(side);
    float sh = 17.0f + s * 2.5f;
    Pt elbow{17.0f + s * 8.0f, elbowY[f]};
    Pt tip{17.0f + s * 16.0f, tipY[f]};
    // The scalloped trailing edge hangs from whichever is lower, tip or body, so the wing keeps
    // its depth in every pose. Frame 0 gives 13 + 4 = 17; frame 2 gives 18 + 4 = 22, the last row
    // of the grid.
    float low = std::max(tipY[f], by) + 4.0f;
    p.polygon({{sh, by - 2.0f},
               elbow,
               tip,
               {17.0f + s * 13.0f, low - 1.0f},
               {17.0f + s * 10.5f, low - 3.0f},
               {17.0f + s * 8.0f, low},
               {17.0f + s * 5.5f, low - 2.5f},
               {sh, by + 3.0f}},
              Wing);
    p.line({sh, by - 1.5f}, elbow, 1, Bone);
    p.line(elbow, tip, 1, Bone);
  }
  // Body and head follow the wings so that they cover the wing roots. The head is one cell right
  // of the body, and with the eyes at 19 and 20 the bat faces right.
  p.ellipse(17.0f, by + 1.0f, 3.6f, 4.2f, Fur);
  p.ellipse(18.0f, by - 3.0f, 3.0f, 2.6f, Fur);
  p.polygon({{15.5f, by - 4.0f}, {16.0f, by - 8.0f}, {17.5f, by - 4.5f}}, Fur);
  p.polygon({{18.5f, by - 4.5f}, {20.0f, by - 8.0f}, {20.5f, by - 4.0f}}, Fur);
  p.dot(19, fl(by - 3), Eye);
  p.dot(20, fl(by - 3), Eye);
  p.dot(20, fl(by - 1), Fang);
  return p.render();
}

// Skeleton archer: bones, a crimson rag and a short bow; a four-step walk.
Image skeletonFrame(int f) {
  enum { E, Bone, Dark, Rag, Eye, Wood, Str };
  PixelSprite p(25, 38,
                {{},
                 tone(45, 0.22f, 0.74f),
                 flat(hex(0x1c1820)),
                 tone(352, 0.55f, 0.42f),
                 flat(hex(0xff5a3c)),
                 tone(30, 0.3f, 0.42f),
                 {hex(0xc8c2b8), hex(0xc8c2b8), hex(0xc8c2b8), false, false}},
                Outline);
  const float bob[4] = {0, -1, 0, -1};
  // A foot slides back along the ground for three frames, x = 16.5, 12.5, 8.5, then swings forward
  // raised at 34.5. The back table is the same cycle two frames later, so edit both together or
  // the legs fall out of step.
  const Pt front[4] = {{16.5f, 36}, {12.5f, 36}, {8.5f, 35.5f}, {13.0f, 34.5f}};
  const Pt back[4] = {{8.5f, 35.5f}, {13.0f, 34.5f}, {16.5f, 36}, {12.5f, 36}};
  float b = bob[f];
  Pt hip{12.0f, 29.5f + b};
  // The hip bobs but the foot does not, so the feet hold the ground while the leg flexes. The knee
  // is the midpoint pushed one cell forward: hip (12, 29.5) and foot (16.5, 36) give (15.25,
  // 32.75).
  auto leg = [&](Pt foot, Shade s) {
    Pt knee{(hip.first + foot.first) / 2 + 1.0f, (hip.second + foot.second) / 2};
    p.line(hip, knee, 1.6f, Bone, s);
    p.line(knee, foot, 1.6f, Bone, s);
    p.rect(fl(foot.first), fl(foot.second), fl(foot.first) + 2, fl(foot.second), Bone, s);
  };
  // The far leg goes before the spine and rag, and the near leg after them, which gives the figure
  // its depth.
  leg(back[f], Shade::Dark);
  // Spine, ribs, pelvis.
  p.line({12.0f, 20.0f + b}, {12.0f, 29.0f + b}, 1.6f, Bone);
  for (int i = 0; i < 3; ++i) {
    float ry = 22.0f + b + static_cast<float>(i) * 2.0f;
    p.line({9.0f, ry}, {15.5f - static_cast<float>(i) * 0.5f, ry}, 1, Bone);
  }
  p.rect(9, fl(29 + b), 15, fl(30 + b), Bone);
  // Rag: loincloth and neck scarf.
  p.polygon({{8.5f, 29.0f + b},
             {15.5f, 29.0f + b},
             {14.5f, 33.0f + b},
             {12.0f, 31.5f + b},
             {9.5f, 33.5f + b}},
            Rag);
  p.polygon({{8.0f, 19.5f + b}, {15.5f, 19.5f + b}, {14.5f, 21.5f + b}, {8.5f, 21.5f + b}}, Rag);
  // The loose end of the scarf trails behind the neck. The f % 2 term cancels the bob, so its tip
  // stays at row 22 in all four frames while the knot moves.
  p.polygon({{9.0f, 20.0f + b},
             {5.0f, 22.0f + b + static_cast<float>(f % 2)},
             {6.5f, 23.5f + b},
             {9.5f, 21.5f + b}},
            Rag, Shade::Dark);
  leg(front[f], Shade::Auto);
  // Skull with a glowing socket and jaw.
  p.ellipse(12.8f, 15.5f + b, 4.2f, 3.8f, Bone);
  p.rect(11, fl(18 + b), 16, fl(19 + b), Bone);
  p.rect(14, fl(15 + b), 15, fl(16 + b), Dark);
  p.dot(15, fl(15 + b), Eye);
  p.rect(11, fl(15 + b), 11, fl(16 + b), Dark);
  p.dot(13, fl(18 + b), Dark);
  p.dot(15, fl(18 + b), Dark);
  // Bow arm and a short bow held forward.
  Pt grip{19.5f, 24.0f + b + (f % 2 == 0 ? 0.0f : 0.5f)};
  // The grip follows only half of the bob, 24 in even frames and 23.5 in odd ones, which steadies
  // the bow against the body.
  p.line({13.0f, 21.5f + b}, grip, 1.4f, Bone);
  // The string shares its end points with the wooden limbs below, so both must move together. Its
  // material turns the outline off.
  p.line({grip.first - 1.5f, grip.second - 5.5f}, {grip.first - 1.5f, grip.second + 5.5f}, 1, Str);
  p.polyline({{grip.first - 1.5f, grip.second - 5.5f},
              {grip.first + 0.5f, grip.second - 3.0f},
              {grip.first + 0.8f, grip.second},
              {grip.first + 0.5f, grip.second + 3.0f},
              {grip.first - 1.5f, grip.second + 5.5f}},
             1.5f, Wood);
  p.dot(fl(grip.first), fl(grip.second), Bone, Shade::Light);
  return p.render();
}

// Imp: a little horned devil on bat wings, flapping, with a curling spade tail.
Image impFrame(int f) {
  enum { E, Hide, Wing, Horn, Eye, Pupil, Mouth };
  PixelSprite p(25, 29,
                {{},
                 tone(6, 0.62f, 0.47f),
                 tone(350, 0.45f, 0.3f),
                 tone(40, 0.2f, 0.68f),
                 flat(hex(0xffe14a)),
                 flat(hex(0x1c1410)),
                 flat(hex(0x3a0c10))},
                Outline);
  // The wing tips add the bob to their own swing, so they really reach rows 5, 10, 18 and 12.
  const float bob[4] = {0, -1, -1, 0};
  const float tipY[4] = {5, 11, 19, 12};
  float b = bob[f];
  // Far wing, tail, body.
  Pt sh{10.0f, 17.0f + b};
  p.polygon({sh,
             {4.0f, tipY[f] + b - 1.0f},
             {1.0f, tipY[f] + b + 2.0f},
             {3.5f, 21.0f + b},
             {7.0f, 20.0f + b}},
            Wing);
  p.polygon({{sh.first + 1.0f, sh.second - 1.0f},
             {6.5f, tipY[f] + b - 3.0f},
             {5.5f, tipY[f] + b + 1.0f},
             {9.0f, 20.0f + b}},
            Wing, Shade::Dark);
  // Lifts the outer half of the tail by one cell in odd frames. The spade below subtracts the same
  // sway to stay attached, while the two points nearest the body do not move with it.
  float sway = f % 2 == 0 ? 0.0f : 1.0f;
  p.polyline(
      {{9.0f, 23.0f + b}, {5.5f, 24.5f + b}, {3.5f, 22.0f + b - sway}, {4.0f, 19.0f + b - sway}},
      1.4f, Hide, Shade::Dark);
  p.polygon({{2.5f, 19.5f + b - sway}, {4.5f, 16.5f + b - sway}, {5.5f, 19.5f + b - sway}}, Hide,
            Shade::Dark);
  // Legs.
  p.line({10.5f, 23.0f + b}, {10.0f, 27.0f}, 2.0f, Hide, Shade::Dark);
  // The feet are fixed at row 27 and only the hip end takes the bob, so the legs stretch instead
  // of the whole imp sliding.
  p.line({14.0f, 23.0f + b}, {15.0f, 27.0f}, 2.0f, Hide);
  p.rect(15, 27, 16, 27, Hide, Shade::Dark);
  p.rect(10, 27, 11, 27, Hide, Shade::Dark);
  // Comes after the tail and legs to hide where they join the body.
  p.ellipse(12.5f, 20.5f + b, 4.5f, 4.5f, Hide);
  // Head, ears, horns, face.
  p.ellipse(13.8f, 12.5f + b, 4.3f, 3.9f, Hide);
  p.polygon({{9.0f, 12.0f + b}, {6.5f, 9.5f + b}, {10.0f, 10.5f + b}}, Hide);
  p.polygon({{11.0f, 9.5f + b}, {9.5f, 5.0f + b}, {13.0f, 9.0f + b}}, Horn);
  p.polygon({{15.0f, 9.0f + b}, {16.5f, 4.5f + b}, {17.5f, 9.5f + b}}, Horn);
  p.rect(15, fl(11 + b), 16, fl(12 + b), Eye);
  // Takes the lower right cell of the eye just painted, so the gaze points forward; the order
  // matters.
  p.dot(16, fl(12 + b), Pupil);
  p.dot(18, fl(11 + b), Eye);
  p.rect(14, fl(14 + b), 17, fl(14 + b), Mouth);
  p.dot(17, fl(15 + b), Horn);
  // Near arm with claws.
  p.line({13.0f, 19.0f + b}, {17.0f, 21.0f + b}, 1.8f, Hide);
  p.dot(18, fl(21 + b), Horn);
  // Near wing over the shoulder.
  p.polygon({{12.0f, 17.0f + b},
             {15.5f, tipY[f] + b - 4.0f},
             {18.0f, tipY[f] + b - 2.0f},
             {14.0f, 19.0f + b}},
            Wing);
  return p.render();
}

// Golem: a hulk of stone with moss and teal rune light; lifts a foot, stomps, lifts the other.
Image golemFrame(int f) {
  enum { E, Stone, Crack, Moss, Rune, Dust };
  PixelSprite p(50, 54,
                {{},
                 tone(215, 0.1f, 0.5f),
                 flat(hsl(215, 0.12f, 0.28f)),
                 tone(100, 0.35f, 0.4f),
                 flat(hex(0x7ef0e4)),
                 {hsl(30, 0.15f, 0.62f, 200), hsl(30, 0.15f, 0.62f, 200),
                  hsl(30, 0.15f, 0.62f, 200), false, false}},
                Outline);
  // The body sinks two cells in frame 2, the stomp, when both feet are down. The far foot is up by
  // four in frame 1 and the near foot in frame 3.
  const float bob[4] = {0, -1, 2, -1};
  const float farLift[4] = {0, 4, 0, 0};
  const float nearLift[4] = {0, 0, 0, 4};
  float b = bob[f];
  // Legs: thick pillars.
  p.rect(17, fl(43 + b), 22, fl(50 - farLift[f]), Stone, Shade::Dark);
  // The foot block rises with the lift while the top of the leg follows the bob, so the leg
  // shortens: in frame 1 the far leg runs from 42 to 46 instead of 43 to 50.
  p.rect(15, fl(50 - farLift[f]), 23, fl(52 - farLift[f]), Stone, Shade::Dark);
  p.rect(28, fl(43 + b), 33, fl(50 - nearLift[f]), Stone);
  p.rect(27, fl(50 - nearLift[f]), 36, fl(52 - nearLift[f]), Stone);
  // Far arm.
  p.ellipse(36.5f, 27.0f + b, 5.5f, 5.0f, Stone, Shade::Dark);
  // Forearms and fists take one and a half times the bob, so they swing heavily: on the stomp the
  // shoulder drops 2 cells and the fist 3.
  p.line({37.0f, 30.0f + b}, {39.0f, 38.0f + b * 1.5f}, 6.0f, Stone, Shade::Dark);
  p.ellipse(39.5f, 41.0f + b * 1.5f, 5.0f, 4.5f, Stone, Shade::Dark);
  // Torso.
  p.polygon({{14.0f, 23.0f + b}, {36.0f, 23.0f + b}, {34.0f, 45.0f + b}, {16.0f, 45.0f + b}},
            Stone);
  p.ellipse(25.0f, 26.0f + b, 12.0f, 5.5f, Stone);
  p.line({18.0f, 30.0f + b}, {21.0f, 35.0f + b}, 1, Crack);
  p.line({21.0f, 35.0f + b}, {19.0f, 40.0f + b}, 1, Crack);
  p.line({31.0f, 38.0f + b}, {28.0f, 42.0f + b}, 1, Crack);
  // Chest rune.
  float glow = f == 2 ? 1.0f : 0.0f;
  p.rect(26, fl(31 + b), 27, fl(36 + b), Rune);
  p.rect(24, fl(33 + b), 29, fl(33 + b), Rune);
  // Thickens the middle of the rune cross on the stomp, a flare of light at the moment of impact.
  if (glow > 0) p.rect(25, fl(32 + b), 28, fl(34 + b), Rune);
  // Head sunk between the shoulders.
  p.ellipse(27.0f, 19.5f + b, 6.5f, 5.5f, Stone);
  p.rect(28, fl(19 + b), 30, fl(19 + b), Rune);
  p.rect(32, fl(19 + b), 32, fl(19 + b), Rune);
  p.rect(23, fl(14 + b), 29, fl(15 + b), Moss);
  p.dot(24, fl(16 + b), Moss);
  // Near arm.
  p.ellipse(13.5f, 27.5f + b, 6.0f, 5.5f, Stone);
  p.rect(9, fl(23 + b), 16, fl(24 + b), Moss);
  p.line({12.5f, 31.0f + b}, {11.0f, 38.0f + b * 1.5f}, 6.5f, Stone);
  p.ellipse(10.5f, 41.5f + b * 1.5f, 5.5f, 5.0f, Stone);
  p.line({8.5f, 42.0f + b * 1.5f}, {12.0f, 42.0f + b * 1.5f}, 1, Crack);
  // Dust where the foot lands.
  if (f == 2) {
    // Two rows of specks, one by each foot, alternate between rows 52 and 51. They ignore the bob
    // because they belong to the ground.
    for (int i = 0; i < 5; ++i) {
      p.dot(10 + i * 2, 52 - (i % 2), Dust);
      p.dot(30 + i * 2 + 1, 52 - ((i + 1) % 2), Dust);
    }
    p.rect(5, 51, 7, 52, Dust);
    p.rect(42, 51, 44, 52, Dust);
  }
  return p.render();
}

// The factors turn a body size into the displayed box: 28 × 24 becomes 51.8 × 40.8. Over the
// slime's 32 × 25 grid that is about 1.62 by 1.63 per cell, so a new grid size needs a matching
// body size to keep cells square. The tables hold four poses, hence the fixed loop.
template <typename Fn>
SpriteArt sheet(const char* name, float bodyW, float bodyH, Fn frame) {
  SpriteArt art{name, bodyW * 1.85f, bodyH * 1.7f, {}};
  for (int i = 0; i < 4; ++i) art.frames[static_cast<std::size_t>(i)] = frame(i);
  return art;
}

} // namespace

std::array<SpriteArt, 5> drawEnemySheets() {
  return {sheet("slime", 28, 24, slimeFrame), sheet("bat", 30, 22, batFrame),
          sheet("skeleton", 22, 36, skeletonFrame), sheet("imp", 22, 28, impFrame),
          sheet("golem", 44, 52, golemFrame)};
}

} // namespace belvane::artgen
