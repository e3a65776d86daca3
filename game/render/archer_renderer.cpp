/*
 * Turns an archer's state into drawing commands appended to a display list, without changing the
 * simulation. drawArcher sets the origin and then layers aura, sprite, aim ring and, at one hit
 * point, an arrow stuck in the body, so later parts cover earlier ones. The body's width against
 * its normal width scales the sprite and the ring, while archerOpacity supplies the strength
 * shared by aura, sprite and wound mark. Time-driven pulsing of the aura and swaying of the wound
 * mark stop under reduced motion.
 */
#include "game/render/archer_renderer.hpp"

#include "game/model/aim.hpp"
#include "game/model/constants.hpp"
#include "game/render/css_color.hpp"
#include "game/render/draw_util.hpp"
#include "game/render/picture_list.hpp"
#include "game/render/shape_mark.hpp"
#include "game/render/sheet_filters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace belvane {
namespace {

// Sprite box, units: 52 x 62 at the normal body size, feet 4 units below the body.
constexpr double SpriteW = 52;
constexpr double SpriteH = 62;
constexpr double SpriteDrop = 4;

// Aim ring: radius 22 (never under 0.55 of it for small archers), a 0.78-rad arc either side
// of the aim, ticks for the aim and the three directions either side of it.
constexpr double RingRadius = 22;
constexpr double RingMinScale = 0.55;
constexpr double ArcHalf = 0.78;
constexpr int TickSpan = 3;
// The slot's shape mark sits on the ring opposite the aim, where the arc never covers it.
constexpr float ShapeMarkSize = 7.5f; // units across

// Idle leaves the switch for the last return, which also serves any value outside the enumeration.
int sheetForAnim(Anim anim) {
  switch (anim) {
  case Anim::Run:
    return sheetIndex("p1-run");
  case Anim::Jump:
    return sheetIndex("p1-jump");
  case Anim::Shoot:
    return sheetIndex("p1-shoot");
  case Anim::Idle:
    break;
  }
  return sheetIndex("p1-idle");
}

// Changes stroke colour, width and cap without restoring them; the save and restore around it in
// drawArcher keep these settings from leaking out.
void drawAimRing(DisplayList& list, const Actor& a, double k, Color color, bool shapeMark) {
  const float cx = f32(a.x + a.w / 2);
  const float cy = f32(a.y + 0.4 * a.h);
  // At half body size the lower limit applies: 22 * 0.55 = 12.1 units rather than 11.
  const float radius = f32(RingRadius * std::max(RingMinScale, k));
  // The remainder of a negative number is negative in C++, so 16 is added and the remainder taken
  // again: -1 becomes 15.
  const int dir = ((a.aimDir % 16) + 16) % 16;
  const float theta = f32(dir * std::numbers::pi / 8);

  list.strokeColor(color.withAlpha(0.16f));
  list.lineWidth(1.15f);
  list.beginPath();
  list.arc(cx, cy, radius, 0, FullTurn);
  list.stroke();

  list.strokeColor(color.withAlpha(0.9f));
  list.lineWidth(2.7f);
  list.lineCap(Cap::Round);
  list.beginPath();
  list.arc(cx, cy, radius, theta - f32(ArcHalf), theta + f32(ArcHalf));
  list.stroke();

  for (int step = -TickSpan; step <= TickSpan; ++step) {
    // Adding 16 keeps the index from going negative: direction 0 with step -3 gives 13.
    const Vec2 d = AimDirs[std::size_t((dir + step + 16) % 16)];
    const int off = std::abs(step);
    const float inner = off == 0 ? 15.5f : 18.f;
    const float outer = off == 0 ? 29.f : 24.f;
    // Side ticks fade with their distance from the aim: 0.34, 0.26 and 0.18 for one, two and three
    // steps.
    list.strokeColor(color.withAlpha(off == 0 ? 0.95f : 0.42f - 0.08f * float(off)));
    list.lineWidth(off == 0 ? 2.5f : 1.25f);
    list.beginPath();
    list.moveTo(cx + f32(d.x) * inner, cy + f32(d.y) * inner);
    list.lineTo(cx + f32(d.x) * outer, cy + f32(d.y) * outer);
    list.stroke();
  }

  if (shapeMark) {
    const Vec2 back = AimDirs[std::size_t((dir + 8) % 16)];
    drawShapeMark(list, slotShape(a.slot), cx + f32(back.x) * radius, cy + f32(back.y) * radius,
                  ShapeMarkSize, color);
  }
}

} // namespace

// Invulnerability is tested first, so an archer with both timers running flickers between 0.30 and
// 0.80 instead of staying at the fixed 0.4 of the spawn delay.
double archerOpacity(const Simulation& s, const Actor& a) {
  if (a.invuln > 0) return 0.55 + 0.25 * std::sin(24 * s.time);
  if (a.spawnT > 0) return 0.4;
  return 1;
}

void drawArcher(DisplayList& list, const Simulation& s, const Actor& a, double ox, double oy,
                double opacity) {
  list.save();
  list.translate(f32(ox), f32(oy));

  const double k = a.w / ArcherTuning.w;
  // Zero or less counts as no squash; used directly, it would give the sprite no height or a
  // negative one.
  const double squash = a.squash > 0 ? a.squash : 1;
  const double sw = SpriteW * k;
  const double sh = SpriteH * k * squash;
  const double sx = a.x + a.w / 2 - sw / 2;
  // Measured up from the feet, so a squash of 0.8 lowers the top of the sprite and leaves the feet
  // where they are.
  const double sy = a.y + a.h + SpriteDrop - sh;

  const double f = archerOpacity(s, a);
  const PlayerColor& slot = s.slotColor(a.slot);
  const Color color = parseCssColor(slot.rgb);
  const bool local = a.slot == s.localSlot;

  drawAura(list, s, a, f, color, local, opacity);

  if (local) list.shadow(color.withAlpha(0.5f), 11);
  list.sprite(sheetForAnim(a.anim), a.frame, f32(sx), f32(sy), f32(sw), f32(sh),
              a.facing<0, f32(f), a.flash> 0 ? ArcherFlashFilter : slot.filter);
  // Ends the glow before the ring and the wound mark are drawn, which would otherwise get it too.
  if (local) list.noShadow();

  // Takes no opacity, so the ring doesn't flicker with the body and the aim stays readable.
  drawAimRing(list, a, k, color, s.shapeMarks);

  if (a.hp == 1 && !a.dead) drawWoundMark(list, s, a, f);
  list.restore();
}

void drawAura(DisplayList& list, const Simulation& s, const Actor& a, double f, Color color,
              bool local, double opacity) {
  const float cx = f32(a.x + a.w / 2);
  const float cy = f32(a.y + 0.48 * a.h);
  const double pulse = s.reducedMotion ? 1 : 0.88 + 0.12 * std::sin(3.4 * s.time);
  // The floor of 0.35 keeps the aura visible at the low point of the flicker. At full opacity and
  // a pulse of 1, the strength is 0.5 for the local archer and 0.41 for others.
  const float p = f32(std::max(0.35, f) * pulse * (local ? 1 : 0.82) * 0.5);
  // The key must cover everything the stamped picture depends on; a new input left out of it would
  // let a picture made for another state be reused. The part number keeps glow and ring apart.
  const auto key = [&](int part) {
    return LayerKey().add(part).add(color.r).add(color.g).add(color.b).add(local).value();
  };

  // Both parts are stamps drawn at full strength and shown at strength `p`: their pictures
  // depend only on the colour and on whether the archer is local, so each is drawn once.
  list.save();
  list.globalAlpha(f32(opacity) * p);
  list.composite("lighter");
  const float reach = local ? 27.f : 21.f;
  const std::size_t glow = list.beginStamp(key(1), cx - reach, cy - reach, 2 * reach, 2 * reach);
  list.save();
  list.radialGradient(cx, cy, 2, cx, cy, reach,
                      {{0, rgba(255, 255, 255, 0.55f)},
                       {0.16f, color.withAlpha(0.58f)},
                       {0.48f, color.withAlpha(0.24f)},
                       {1, color.withAlpha(0)}});
  list.beginPath();
  list.ellipse(cx, cy, local ? 18.f : 15.f, local ? 23.f : 19.f, 0, 0, FullTurn);
  list.fill();
  list.restore();
  list.endLayer(glow);

  list.composite("source-over");
  const float blur = local ? 9.f : 6.f;
  // The box leaves twice the blur around the ellipse so that the shadow isn't cut off: 7.5 + 18 =
  // 25.5 across for the local archer, 19.5 for others.
  const float rx = 7.5f + 2 * blur;
  const float ry = 11.f + 2 * blur;
  const std::size_t ring = list.beginStamp(key(2), cx - rx, cy - ry, 2 * rx, 2 * ry);
  list.save();
  list.strokeColor(color.withAlpha(0.95f));
  list.lineWidth(local ? 1.2f : 0.9f);
  list.shadow(color.withAlpha(0.5f), blur);
  list.beginPath();
  list.ellipse(cx, cy, 7.5f, 11, 0, 0, FullTurn);
  list.stroke();
  list.restore();
  list.endLayer(ring);
  list.restore();
}

void drawWoundMark(DisplayList& list, const Simulation& s, const Actor& a, double f) {
  const Color ink = hexColor("#16181c");
  // Subtracting from pi mirrors the tilt for an archer facing left.
  double angle = a.facing < 0 ? std::numbers::pi - 0.32 : 0.32;
  // The slot shifts the phase, so that several wounded archers don't sway in step.
  if (!s.reducedMotion) angle += 0.05 * std::sin(14 * s.time + 1.7 * a.slot);

  list.save();
  list.translate(f32(a.x + a.w / 2 + 6 * a.facing), f32(a.y + 2));
  list.rotate(f32(angle));
  list.globalAlpha(f32(f));
  list.lineCap(Cap::Round);
  list.lineJoin(Join::Round);

  // Shaft: a dark outline under a pale core.
  list.beginPath();
  list.moveTo(3, 0);
  list.lineTo(26, 0);
  list.strokeColor(ink);
  list.lineWidth(5);
  list.stroke();
  // Strokes the same path a second time: the 2.6 core over the 5 wide line leaves 1.2 units of
  // outline on each side. A new beginPath in between would lose the line.
  list.strokeColor(hexColor("#e8e2d6"));
  list.lineWidth(2.6f);
  list.stroke();

  // Fletching.
  list.beginPath();
  list.moveTo(-2, 0);
  list.lineTo(9, -6);
  list.lineTo(9, 6);
  list.closePath();
  list.fillColor(hexColor("#d7e4ea"));
  list.fill();
  list.strokeColor(ink);
  list.lineWidth(1.2f);
  list.stroke();

  // Head, sunk into the body.
  list.beginPath();
  list.moveTo(26, 0);
  list.lineTo(19, -6.5f);
  list.lineTo(15, 0);
  list.lineTo(19, 6.5f);
  list.closePath();
  list.fillColor(hexColor("#c45a4a"));
  list.fill();
  list.strokeColor(ink);
  list.lineWidth(1);
  list.stroke();

  // A drop of blood at the wound.
  list.beginPath();
  list.arc(2, 0.6f, 2.4f, 0, FullTurn);
  list.fillColor(rgba(160, 36, 36, 0.9f));
  list.fill();
  list.restore();
}

} // namespace belvane
