/*
 * Draws an archer as four animation sheets of four frames each. Every frame starts as a Pose, a
 * small set of joint positions and offsets in grid cells; the pose functions fill these in, sheet
 * hands them one by one to drawArcher, and that paints the body parts into a PixelSprite and
 * renders it. The parts are painted from back to front, so the order of the calls in drawArcher
 * decides what covers what. Coordinates run right and down, and the figure faces right.
 */
#include "tools/artgen/archer_art.hpp"

#include "tools/artgen/pixel_sprite.hpp"

#include <cmath>

namespace belvane::artgen {

namespace {

// The frame box is 52 × 62 arena units; 32 × 38 cells make square cells of about 1.63 units.
constexpr int GridW = 32;
constexpr int GridH = 38;
constexpr float ClothHue = 198.0f; // steel blue: the player filters start from here

// The values are indices into the vector that palette() builds, so the two must change together.
// Empty is 0 and gets no colours there.
enum Mat {
  Empty,
  Cloth,
  Tunic,
  Face,
  Eye,
  Skin,
  Legs,
  Boot,
  Belt,
  Buckle,
  Wood,
  Str,
  Head,
  Quiver,
  Fletch
};

// Each entry lists its shades from light to dark. The size 15 is one more than the last index,
// Fletch = 14; a new material needs a larger vector, or its assignment would write past the end.
// Only the cloth, tunic and face take their hue from ClothHue.
std::vector<Material> palette() {
  std::vector<Material> m(15);
  m[Cloth] = {hsl(ClothHue, 0.5f, 0.6f), hsl(ClothHue, 0.5f, 0.45f), hsl(ClothHue, 0.55f, 0.31f)};
  m[Tunic] = {hsl(ClothHue, 0.4f, 0.42f), hsl(ClothHue, 0.4f, 0.32f), hsl(ClothHue, 0.45f, 0.22f)};
  m[Face] = {hsl(ClothHue, 0.3f, 0.12f), hsl(ClothHue, 0.3f, 0.1f), hsl(ClothHue, 0.3f, 0.08f),
             false};
  m[Eye] = {hex(0xeef8f4), hex(0xeef8f4), hex(0xeef8f4), false};
  m[Skin] = {hsl(28, 0.3f, 0.72f), hsl(28, 0.28f, 0.6f), hsl(28, 0.26f, 0.46f)};
  m[Legs] = {hsl(34, 0.16f, 0.52f), hsl(34, 0.15f, 0.41f), hsl(34, 0.16f, 0.3f)};
  m[Boot] = {hsl(22, 0.25f, 0.3f), hsl(22, 0.25f, 0.2f), hsl(22, 0.25f, 0.14f)};
  m[Belt] = {hsl(28, 0.28f, 0.38f), hsl(28, 0.28f, 0.28f), hsl(28, 0.3f, 0.2f)};
  m[Buckle] = {hsl(45, 0.25f, 0.75f), hsl(45, 0.25f, 0.62f), hsl(45, 0.25f, 0.5f), false};
  m[Wood] = {hsl(32, 0.3f, 0.6f), hsl(32, 0.3f, 0.46f), hsl(32, 0.32f, 0.33f)};
  m[Str] = {hex(0xd8d4cc), hex(0xd8d4cc), hex(0xd8d4cc), false, false};
  m[Head] = {hsl(200, 0.06f, 0.86f), hsl(200, 0.06f, 0.7f), hsl(200, 0.08f, 0.52f)};
  m[Quiver] = {hsl(24, 0.26f, 0.4f), hsl(24, 0.26f, 0.3f), hsl(24, 0.28f, 0.21f)};
  m[Fletch] = {hex(0xeeeae2), hex(0xe0dbd0), hex(0xc4beb2)};
  return m;
}

constexpr Rgba Outline = {22, 19, 28, 255};

// The defaults describe a standing figure, and a pose sets only what differs. Feet, knees, grip
// and hand are absolute cells: bob and lean move the trunk and head but not them. A pose that bobs
// must therefore shift the grip itself if the bow is to follow, while the feet stay planted and
// the legs bend.
struct Pose {
  float bob = 0;  // upper body shift, cells (+ down)
  float lean = 0; // shoulders and head forward, cells
  Pt backFoot{13, 35}, frontFoot{19, 35};
  Pt backKnee{13.5f, 32}, frontKnee{18.5f, 32};
  Pt grip{22.5f, 27.5f};   // bow hand
  float bowAngle = 0.25f;  // radians, clockwise on screen; 0 = upright
  float draw = 0;          // string pulled back, cells
  bool nocked = false;     // arrow on the string
  bool stringHand = false; // back hand shown (on the string, or at `hand`)
  Pt hand{0, 0};           // back hand when not on the string
  float cape = 0;          // cape tail: + lower, − lifted by the air
  float capeBack = 0;      // cape tail further back (running)
};

// Turns v about the origin. As y grows downwards, a positive angle turns clockwise on screen: (0,
// -6.5) at 0.25 becomes about (1.6, -6.3), so the top of the bow tips forward.
Pt rot(Pt v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {v.first * c - v.second * s, v.first * s + v.second * c};
}
Pt add(Pt a, Pt b) {
  return {a.first + b.first, a.second + b.second};
}

// Thigh, shin and boot of one leg. The shin stops a cell above the foot point so that the boot
// closes it off. A foot at (19, 35) gives a boot over columns 18 to 20 and rows 34 to 35, with the
// toe at column 21, pointing right.
void leg(PixelSprite& p, Pt hip, Pt knee, Pt foot, Shade s) {
  p.line(hip, knee, 3.0f, Legs, s);
  p.line(knee, {foot.first, foot.second - 1.0f}, 2.6f, Legs, s);
  int fx = static_cast<int>(std::floor(foot.first)), fy = static_cast<int>(std::floor(foot.second));
  p.rect(fx - 1, fy - 1, fx + 1, fy, Boot);
  p.dot(fx + 2, fy, Boot);
}

// The points are laid out for an upright bow relative to the grip, then turned by bowAngle, so the
// stave, string and arrow stay rigidly together at any tilt.
void bow(PixelSprite& p, const Pose& q) {
  // The limb tips follow the string by 0.3 of the draw, which bends the stave: at draw 3 they sit
  // 2.4 cells behind the grip and the nock 5.5 cells behind it.
  float back = -1.5f - q.draw * 0.3f;
  Pt top = add(q.grip, rot({back, -6.5f}, q.bowAngle));
  Pt bottom = add(q.grip, rot({back, 6.5f}, q.bowAngle));
  Pt nock = add(q.grip, rot({-2.5f - q.draw, 0}, q.bowAngle));
  Pt mid1 = add(q.grip, rot({0.4f, -4.0f}, q.bowAngle));
  Pt mid2 = add(q.grip, rot({0.4f, 4.0f}, q.bowAngle));
  Pt g = add(q.grip, rot({1.0f, 0}, q.bowAngle));
  // A nocked arrow bends the string even at draw 0, because the nock lies 2.5 cells back and the
  // limb tips only 1.5. Otherwise the string is one straight line.
  if (q.draw > 0.01f || q.nocked) {
    p.line(top, nock, 1, Str);
    p.line(nock, bottom, 1, Str);
  } else {
    p.line(top, bottom, 1, Str);
  }
  p.polyline({top, mid1, g, mid2, bottom}, 1.7f, Wood);
  if (q.nocked) {
    // The tip stays 5.5 cells ahead of the grip whatever the draw, so drawing shows as more shaft
    // behind the hand: 8.5 cells in all at draw 0.5, 11 at draw 3.
    Pt tip = add(q.grip, rot({5.5f, 0}, q.bowAngle));
    p.line(nock, tip, 1, Wood, Shade::Light);
    int tx = static_cast<int>(std::floor(tip.first)), ty = static_cast<int>(std::floor(tip.second));
    p.dot(tx + 1, ty, Head);
    p.dot(tx, ty - 1, Head, Shade::Light);
    p.dot(tx, ty + 1, Head, Shade::Dark);
    p.dot(tx, ty, Head);
    int nx = static_cast<int>(std::floor(nock.first)),
        ny = static_cast<int>(std::floor(nock.second));
    p.dot(nx, ny - 1, Fletch);
    p.dot(nx + 1, ny - 1, Fletch);
  }
}

// Paints one frame. The hip, shoulder and head anchors come from bob and lean, and the trunk, cape
// and hood hang from these anchors, while the limbs end at the absolute points of the pose.
Image drawArcher(const Pose& q) {
  PixelSprite p(GridW, GridH, palette(), Outline);
  const float b = q.bob;
  // The hip takes 0.3 of the lean and the shoulders all of it, which tilts the torso: lean 1 puts
  // the hip at 16.3 and the shoulders at 17.
  const Pt hip{16.0f + q.lean * 0.3f, 28.0f + b};
  const float sx = 16.0f + q.lean; // shoulder line centre
  const float sy = 23.0f + b;

  // Cape tail behind the body.
  p.polygon({{sx - 2.5f, 20.5f + b},
             {sx - 5.5f - q.capeBack * 0.5f, 24.0f + b + q.cape * 0.5f},
             {sx - 7.5f - q.capeBack, 29.5f + b + q.cape},
             {sx - 3.5f - q.capeBack * 0.5f, 28.5f + b + q.cape * 0.6f},
             {hip.first - 1.0f, 28.0f + b}},
            Cloth, Shade::Dark);

  // Far leg, then the quiver on the back.
  leg(p, {hip.first - 1.0f, hip.second}, q.backKnee, q.backFoot, Shade::Dark);
  p.line({sx - 4.5f, sy + 4.5f}, {sx - 2.0f, sy - 4.0f}, 3.2f, Quiver);
  p.dot(static_cast<int>(sx - 2), static_cast<int>(sy - 5), Fletch);
  p.dot(static_cast<int>(sx - 1), static_cast<int>(sy - 6), Fletch);
  p.dot(static_cast<int>(sx - 3), static_cast<int>(sy - 5), Fletch, Shade::Dark);

  // Torso: tunic under a short shoulder cape, belt.
  p.polygon({{sx - 3.5f, sy - 1.0f},
             {sx + 3.5f, sy - 1.0f},
             {hip.first + 4.0f, hip.second + 1.0f},
             {hip.first - 4.0f, hip.second + 1.0f}},
            Tunic);
  p.polygon({{sx - 4.5f, sy - 2.0f},
             {sx + 4.0f, sy - 2.0f},
             {sx + 4.5f, sy + 2.5f},
             {sx - 5.0f, sy + 2.5f}},
            Cloth);
  int beltY = static_cast<int>(hip.second - 1.0f);
  p.rect(static_cast<int>(hip.first - 3.5f), beltY, static_cast<int>(hip.first + 3.0f), beltY,
         Belt);
  p.dot(static_cast<int>(hip.first + 2.0f), beltY, Buckle);

  // Near leg.
  leg(p, {hip.first + 1.0f, hip.second}, q.frontKnee, q.frontFoot, Shade::Auto);

  // Hood with its tip falling back, the shadowed face and one bright eye.
  const float hx = 16.5f + q.lean, hy = 17.5f + b;
  p.polygon({{hx - 2.0f, hy - 4.0f}, {hx - 5.8f, hy + 3.0f}, {hx - 1.0f, hy + 3.0f}}, Cloth);
  p.ellipse(hx, hy, 4.6f, 4.5f, Cloth);
  p.ellipse(hx + 2.8f, hy + 1.0f, 2.1f, 2.3f, Face);
  p.dot(static_cast<int>(hx + 3.0f), static_cast<int>(hy + 0.4f), Eye);
  p.dot(static_cast<int>(hx + 4.0f), static_cast<int>(hy + 2.0f), Skin, Shade::Dark);

  // Bow arm and bow, then the string hand.
  p.line({sx + 1.5f, sy}, q.grip, 2.2f, Cloth);
  bow(p, q);
  p.ellipse(q.grip.first + 0.5f, q.grip.second + 0.5f, 1.1f, 1.1f, Skin);
  if (q.stringHand) {
    Pt hand = q.hand;
    // Repeats the nock position computed in bow(), so the two formulas must stay equal or the hand
    // leaves the string. With the grip at (24.5, 21.5), angle 0 and draw 3, the hand lands at (19,
    // 21.5), and the pose's own hand point is ignored.
    if (q.nocked || q.draw > 0.01f) hand = add(q.grip, rot({-2.5f - q.draw, 0}, q.bowAngle));
    p.line({sx - 0.5f, sy + 0.5f}, hand, 2.2f, Cloth, Shade::Light);
    p.ellipse(hand.first + 0.2f, hand.second + 0.5f, 1.1f, 1.1f, Skin);
  }
  return p.render();
}

// Frame i of the sheet is pose i, so the order of the poses is the order of the animation.
SpriteArt sheet(const char* name, const std::array<Pose, 4>& poses) {
  SpriteArt art{name, 52, 62, {}};
  for (std::size_t i = 0; i < 4; ++i) art.frames[i] = drawArcher(poses[i]);
  return art;
}

// A slow breath: the body sinks one cell for the two middle frames, and the cape tail reaches its
// lowest point, 1.2, a frame after the body first sinks.
std::array<Pose, 4> idlePoses() {
  std::array<Pose, 4> f{};
  const float bob[4] = {0, 1, 1, 0};
  const float cape[4] = {0, 0.6f, 1.2f, 0.6f};
  for (std::size_t i = 0; i < 4; ++i) {
    f[i].bob = bob[i];
    f[i].cape = cape[i];
    // The grip is absolute, so the bob is added here to keep the bow moving with the shoulders.
    f[i].grip = {22.5f, 27.5f + bob[i]};
    f[i].bowAngle = 0.12f;
  }
  return f;
}

// One stride in four frames, with the body a cell higher in the two passing frames.
std::array<Pose, 4> runPoses() {
  std::array<Pose, 4> f{};
  const float bob[4] = {0, -1, 0, -1};
  // Contact, passing, contact with the other leg, passing.
  const Pt front[4] = {{21.5f, 35}, {15.5f, 35}, {11.0f, 34}, {16.0f, 32.5f}};
  const Pt frontKnee[4] = {{20.0f, 31.5f}, {17.5f, 31.5f}, {13.5f, 31.5f}, {19.5f, 29.5f}};
  // The back leg repeats the front leg's path two frames later: back[2] equals front[0] and
  // back[3] equals front[1], and the knees do the same. An edit to one leg needs the matching edit
  // in the other to keep the stride even.
  const Pt back[4] = {{11.0f, 34}, {16.0f, 32.5f}, {21.5f, 35}, {15.5f, 35}};
  const Pt backKnee[4] = {{13.5f, 31.5f}, {19.5f, 29.5f}, {20.0f, 31.5f}, {17.5f, 31.5f}};
  for (std::size_t i = 0; i < 4; ++i) {
    f[i].bob = bob[i];
    f[i].lean = 1;
    f[i].frontFoot = front[i];
    f[i].frontKnee = frontKnee[i];
    f[i].backFoot = back[i];
    f[i].backKnee = backKnee[i];
    // The bow swings further than the body: the grip is at row 27 in even frames and 25 in odd
    // ones, two cells apart where the body moves one.
    f[i].grip = {24.5f, 26.5f + bob[i] + (i % 2 == 0 ? 0.5f : -0.5f)};
    f[i].bowAngle = 0.22f;
    f[i].capeBack = i % 2 == 0 ? 2.0f : 3.0f;
    f[i].cape = i % 2 == 0 ? -1.0f : -2.0f;
  }
  return f;
}

// The hip row is 28 plus bob, so it goes 27, 26, 27, 30 through the four frames. Fields left alone
// keep the Pose defaults; only the landing leans.
std::array<Pose, 4> jumpPoses() {
  std::array<Pose, 4> f{};
  // Rise: legs tucked, bow up.
  f[0].bob = -1;
  f[0].frontFoot = {19.0f, 33.5f};
  f[0].frontKnee = {20.0f, 30.5f};
  f[0].backFoot = {12.5f, 34.0f};
  f[0].backKnee = {14.5f, 31.5f};
  f[0].grip = {22.5f, 23.5f};
  f[0].bowAngle = 0.1f;
  f[0].cape = 2.0f;
  // Apex: knees high.
  f[1].bob = -2;
  f[1].frontFoot = {17.5f, 32.0f};
  f[1].frontKnee = {20.5f, 29.0f};
  f[1].backFoot = {13.0f, 32.5f};
  f[1].backKnee = {16.5f, 29.5f};
  f[1].grip = {23.0f, 23.0f};
  f[1].bowAngle = 0.0f;
  f[1].cape = 0.0f;
  // Fall: legs reach down, the cape lifts.
  f[2].bob = -1;
  f[2].frontFoot = {19.5f, 35.0f};
  f[2].frontKnee = {19.0f, 32.0f};
  f[2].backFoot = {12.5f, 35.5f};
  f[2].backKnee = {13.5f, 32.0f};
  f[2].grip = {23.0f, 21.5f};
  f[2].bowAngle = -0.25f;
  f[2].cape = -3.5f;
  f[2].capeBack = 1.0f;
  // Land: crouch.
  f[3].bob = 2;
  f[3].frontFoot = {20.5f, 35.0f};
  f[3].frontKnee = {21.0f, 31.5f};
  f[3].backFoot = {11.5f, 35.0f};
  f[3].backKnee = {11.5f, 32.0f};
  f[3].grip = {23.5f, 29.0f};
  f[3].bowAngle = 0.55f;
  f[3].cape = 1.0f;
  f[3].lean = 1;
  return f;
}

// All frames share one wide stance. Frames 0 and 3 have a nocked arrow, so the back hand follows
// the string; frames 1 and 2 have neither arrow nor draw, so the hand goes to the point given.
std::array<Pose, 4> shootPoses() {
  std::array<Pose, 4> f{};
  for (auto& p : f) {
    p.backFoot = {12.0f, 35};
    p.frontFoot = {20.5f, 35};
    p.backKnee = {12.5f, 32};
    p.frontKnee = {20.0f, 32};
    p.bowAngle = 0;
    p.stringHand = true;
  }
  // Full draw, arrow at the chin.
  f[0].grip = {24.5f, 21.5f};
  f[0].draw = 3.0f;
  f[0].nocked = true;
  // Release: string snaps straight, hand flies back.
  f[1].grip = {25.0f, 21.5f};
  f[1].hand = {13.5f, 21.0f};
  f[1].cape = -1.0f;
  f[1].capeBack = 1.0f;
  // Follow-through.
  f[2].grip = {24.5f, 22.0f};
  f[2].hand = {14.5f, 23.0f};
  f[2].cape = -0.5f;
  // Nock the next arrow.
  f[3].grip = {24.0f, 22.5f};
  f[3].bowAngle = 0.1f;
  f[3].nocked = true;
  f[3].draw = 0.5f;
  return f;
}

} // namespace

std::array<SpriteArt, 4> drawArcherSheets() {
  return {sheet("p1-idle", idlePoses()), sheet("p1-run", runPoses()), sheet("p1-jump", jumpPoses()),
          sheet("p1-shoot", shootPoses())};
}

} // namespace belvane::artgen
